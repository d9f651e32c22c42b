#pragma once

namespace corvanta {

// The process entry: start-up, then the event loop; returns the exit code.
int run(int argc, char** argv);

}  // namespace corvanta
