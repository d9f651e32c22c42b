#pragma once

#include <QByteArray>

#include <optional>
#include <string>
#include <vector>

namespace corvanta::calendar_tray {

// The font files tried for the day number, best first: this system's bold
// sans-serif as fontconfig resolves it.
std::vector<std::string> day_font_files();

// The bytes of the first of `paths` that can be read whole; none when no file
// can (the icon is then drawn without a number).
std::optional<QByteArray> first_readable_font(const std::vector<std::string>& paths);

}  // namespace corvanta::calendar_tray
