#include "lib/commands.h"
#include "platform/utf8_path.h"
#include "platform/whole_file.h"
#include "read_grants.h"

#include <system_error>

namespace corvanta {

using shell::Answer;
using shell::CommandContext;
using shell::Mode;
using shell::params;

namespace {

// Both commands already run on an async worker, which is the blocking pool
// here; anything thrown inside (an allocation for a huge file) is the failed
// background task.
template <typename Body>
Answer inBackground(const char* command, Body body) {
  try {
    return body();
  } catch (...) {
    return Answer::failure(std::string(command) + ": background task failed");
  }
}

// The largest file read into memory for the page: the most that may be
// attached to one message in all, so any file the page can use fits.
constexpr std::uintmax_t kMaxUnscopedReadBytes = 25 * 1024 * 1024;

// The content is the user's file: it is answered, never logged.
Answer readUnscoped(const std::string& requested) {
  static constexpr const char* kCommand = "read_file_unscoped";
  auto granted = check_path_granted(path_from_utf8(requested), kCommand);
  if (auto* refusal = std::get_if<std::string>(&granted)) return Answer::failure(*refusal);
  const auto& path = std::get<std::filesystem::path>(granted);
  return inBackground(kCommand, [&] {
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (!error && size > kMaxUnscopedReadBytes)
      return Answer::failure(std::string(kCommand) +
                             ": file is larger than the 25 MiB (26214400 bytes) read limit");
    std::string contents;
    if (auto failure = read_whole_file(path, contents))
      return Answer::failure(std::string(kCommand) + ": " + *failure);
    shell::Json bytes = shell::Json::array();
    bytes.get_ref<shell::Json::array_t&>().reserve(contents.size());
    for (char byte : contents) bytes.push_back(static_cast<unsigned char>(byte));
    return Answer::success(std::move(bytes));
  });
}

Answer statUnscoped(const std::string& requested) {
  static constexpr const char* kCommand = "stat_file_unscoped";
  auto granted = check_path_granted(path_from_utf8(requested), kCommand);
  if (auto* refusal = std::get_if<std::string>(&granted)) return Answer::failure(*refusal);
  const auto& path = std::get<std::filesystem::path>(granted);
  return inBackground(kCommand, [&] {
    std::error_code error;
    const auto status = std::filesystem::status(path, error);
    if (error) return Answer::failure(std::string(kCommand) + ": " + error.message());
    if (!std::filesystem::is_regular_file(status))
      return Answer::failure(std::string(kCommand) + ": not a file");
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (error) return Answer::failure(std::string(kCommand) + ": " + error.message());
    return Answer::success({{"size", size}});
  });
}

}  // namespace

void addUnscopedReadCommands(shell::CommandTable& table) {
  table.add("read_file_unscoped", Mode::Async, params<std::string>("path"),
            [](CommandContext&, const std::string& path) { return readUnscoped(path); });
  table.add("stat_file_unscoped", Mode::Async, params<std::string>("path"),
            [](CommandContext&, const std::string& path) { return statUnscoped(path); });
}

}  // namespace corvanta
