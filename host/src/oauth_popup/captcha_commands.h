#pragma once

#include "shell/dispatcher.h"

#include <QUrl>

namespace corvanta {

// proton_open_captcha: the human-verification window, which opens only https
// pages of `verifyOrigin`.
void addCaptchaCommands(shell::CommandTable& table, const QUrl& verifyOrigin);

}  // namespace corvanta
