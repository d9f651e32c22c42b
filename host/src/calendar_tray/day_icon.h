#pragma once

#include "tray/tray_icon.h"

#include <QByteArray>

#include <optional>

namespace corvanta::calendar_tray {

inline constexpr int kDayIconSize = 64;

// The calendar tray icon for `day` (1 to 31): a light grey rounded frame with
// the day number in white inside. Without font bytes, or when they do not
// parse as a TrueType/OpenType font, the frame alone. Needs a
// QGuiApplication (the font engine).
tray::RgbaImage render_calendar_day_icon(int day, const std::optional<QByteArray>& fontBytes);

}  // namespace corvanta::calendar_tray
