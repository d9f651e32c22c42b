/*
 * Finds a bold font file and loads its bytes for drawing the day number.
 */
#include "day_font.h"

#include "platform/bold_sans_font.h"
#include "platform/whole_file.h"

namespace corvanta::calendar_tray {

std::vector<std::string> day_font_files() {
  std::vector<std::string> files;
  if (std::optional<std::string> file = platform::boldSansFontFile()) files.push_back(*file);
  return files;
}

std::optional<QByteArray> first_readable_font(const std::vector<std::string>& paths) {
  for (const std::string& path : paths) {
    std::string contents;
    // A false result means the read succeeded. The bytes are copied, since contents ends with this
    // iteration.
    if (!read_whole_file(path, contents))
      return QByteArray(contents.data(), static_cast<qsizetype>(contents.size()));
  }
  return std::nullopt;
}

}  // namespace corvanta::calendar_tray
