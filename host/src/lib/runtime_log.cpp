#include "runtime_log.h"

#include "platform/data_dir.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <mutex>
#include <system_error>

namespace corvanta {

namespace {

struct LogFile {
  std::mutex mutex;
  std::unique_ptr<std::ofstream> stream;  // none until the first append
  std::uintmax_t size = 0;                // bytes in the open file
};

LogFile& logFile() {
  static LogFile file;
  return file;
}

std::int64_t unixMillis() {
  const auto since = std::chrono::system_clock::now().time_since_epoch();
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(since).count();
  return ms < 0 ? 0 : static_cast<std::int64_t>(ms);
}

// Moves a log that grew too large in earlier runs out of the way. Failures
// leave the old file in place, which only means it keeps growing.
void rotateIfLarge(const std::filesystem::path& path) {
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(path, error);
  if (error || size < kRuntimeLogRotateBytes) return;
  const std::filesystem::path older = runtime_log_rotated_path();
  std::filesystem::remove(older, error);  // rename cannot replace on every platform
  std::filesystem::rename(path, older, error);
}

std::unique_ptr<std::ofstream> openLog() {
  std::error_code error;
  std::filesystem::create_directories(data_dir(), error);
  const std::filesystem::path path = runtime_log_path();
  rotateIfLarge(path);
  auto stream = std::make_unique<std::ofstream>(path, std::ios::binary | std::ios::app);
  if (!stream->is_open()) return nullptr;
  return stream;
}

}  // namespace

std::filesystem::path runtime_log_path() { return data_dir() / "corvanta-runtime.log"; }

std::filesystem::path runtime_log_rotated_path() {
  return std::filesystem::path(runtime_log_path()).replace_extension("log.1");
}

void append_runtime_log(const std::string& tag, const std::string& message) noexcept {
  try {
    const std::string line = "[" + tag + "] " + message + "\n";
    // One write per line keeps concurrent copies from splitting mid-line.
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);

    LogFile& file = logFile();
    std::lock_guard lock(file.mutex);
    if (!file.stream) {
      file.stream = openLog();
      if (!file.stream) return;  // tried again on the next call
      std::error_code error;
      file.size = std::filesystem::file_size(runtime_log_path(), error);
      if (error) file.size = 0;
    }
    const std::string stamped = std::to_string(unixMillis()) + " " + line;
    file.stream->write(stamped.data(), static_cast<std::streamsize>(stamped.size()));
    file.stream->flush();
    // A failed write (a full disk) must not silence every later line.
    file.stream->clear();
    file.size += stamped.size();
    // A process that lives in the tray for weeks must not grow the log
    // without bound: past the limit, the next line opens (and rotates) anew.
    if (file.size >= kRuntimeLogRotateBytes) file.stream.reset();
  } catch (...) {
    // Logging never reaches its caller as a failure.
  }
}

void close_runtime_log() noexcept {
  LogFile& file = logFile();
  std::lock_guard lock(file.mutex);
  file.stream.reset();
}

}  // namespace corvanta
