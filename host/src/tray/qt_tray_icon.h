#pragma once

#include "tray_icon.h"

#include <memory>
#include <string>

namespace corvanta::tray {

// Builds a notification-area icon through Qt's system tray (a
// StatusNotifierItem on the session bus where a tray host watches for one,
// else the X11 tray). Fails, naming why, when the desktop has no tray.
// Needs a QApplication.
std::shared_ptr<TrayIcon> build_tray_icon(TrayIconSpec spec, std::string& error);

}  // namespace corvanta::tray
