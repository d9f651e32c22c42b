#include "whole_file.h"

#include <cerrno>
#include <cstdio>
#include <memory>
#include <system_error>

namespace corvanta {

namespace {
struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

std::FILE* openForReading(const std::filesystem::path& path) {
#ifdef _WIN32
  return _wfopen(path.c_str(), L"rb");
#else
  return std::fopen(path.c_str(), "rb");
#endif
}

std::string systemError(int code) { return std::generic_category().message(code); }
}  // namespace

std::optional<std::string> read_whole_file(const std::filesystem::path& path,
                                           std::string& contents) {
  errno = 0;
  std::unique_ptr<std::FILE, FileCloser> file(openForReading(path));
  if (!file) return systemError(errno ? errno : ENOENT);
  contents.clear();
  // Chunked rather than sized up front: files that report no size (pipes,
  // /proc entries) and files still growing read correctly.
  char buffer[64 * 1024];
  for (;;) {
    const std::size_t got = std::fread(buffer, 1, sizeof buffer, file.get());
    contents.append(buffer, got);
    if (got < sizeof buffer) break;
  }
  if (std::ferror(file.get())) return systemError(errno ? errno : EIO);
  return std::nullopt;
}

}  // namespace corvanta
