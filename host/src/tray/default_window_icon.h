#pragma once

#include <QImage>

namespace corvanta::tray {

// The application's default window icon, drawn rather than shipped: it
// serves as every window's icon and as the main tray icon.
QImage default_window_icon();

}  // namespace corvanta::tray
