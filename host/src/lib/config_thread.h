#pragma once

#include "app_config/app_config.h"

namespace corvanta {

// Builds the application configuration on a thread with an 8 MiB stack and
// waits for it. Ends the process when the thread cannot start (with a
// message) or when building fails (exit code 101).
app_config::AppConfig buildConfigOnThread();

}  // namespace corvanta
