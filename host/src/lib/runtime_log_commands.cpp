#include "commands.h"
#include "file_removal.h"
#include "platform/utf8_path.h"
#include "platform/whole_file.h"
#include "runtime_log.h"

#include <array>
#include <string_view>

namespace corvanta {

using shell::Answer;
using shell::CommandContext;
using shell::Mode;
using shell::params;

namespace {

std::string pageLogTag(const std::string& level) {
  static constexpr std::array<std::string_view, 5> kLevels{"log", "error", "debug", "warn", "info"};
  for (std::string_view known : kLevels)
    if (level == known) return "js:" + level;
  return "js:log";
}

// Read without the log lock: a concurrent append may leave a partial last
// line, which the diagnostics archive tolerates.
Answer readRuntimeLog() {
  const std::filesystem::path path = runtime_log_path();
  std::string text;
  if (auto failure = read_whole_file(path, text))
    return Answer::failure("failed to read " + path_to_utf8(path) + ": " + *failure);
  return Answer::success(std::move(text));
}

Answer deleteRuntimeLog() {
  close_runtime_log();
  for (const auto& path : {runtime_log_path(), runtime_log_rotated_path()})
    if (auto failure = remove_file_if_present(path)) return Answer::failure(*failure);
  return Answer::success();
}

}  // namespace

void addRuntimeLogCommands(shell::CommandTable& table) {
  table.add("debug_log", Mode::Sync, params<std::string, std::string>("level", "message"),
            [](CommandContext&, const std::string& level, const std::string& message) {
              append_runtime_log(pageLogTag(level), message);
              return Answer::success();
            });
  table.add("read_runtime_log", Mode::Sync, params<>(),
            [](CommandContext&) { return readRuntimeLog(); });
  table.add("delete_runtime_log", Mode::Sync, params<>(),
            [](CommandContext&) { return deleteRuntimeLog(); });
}

}  // namespace corvanta
