/*
 * Carries out the page's file commands. Each one resolves the requested path for the kind of
 * access it needs and then works only on the resolved path, while error texts quote the path as
 * the page wrote it. Reads go through readAs and writes through writeContents, which share inScope
 * and systemFailure; the commands keep no state between calls. Failures come back as answers that
 * start with the command's short name.
 */
#include "fs_commands.h"

#include "file_read/read_grants.h"
#include "file_replace.h"
#include "path_scope.h"
#include "platform/utf8_path.h"
#include "platform/whole_file.h"

#include <algorithm>
#include <system_error>

namespace corvanta {

using fs_access::Access;
using fs_access::resolve_in_scope;
using shell::Answer;
using shell::CommandContext;
using shell::Json;
using shell::Mode;
using shell::params;
namespace fs = std::filesystem;

namespace {

// The most read into memory at once: the most that may be attached to one
// message in all, so any file the page can use fits.
constexpr std::uintmax_t kMaxReadBytes = 25 * 1024 * 1024;

// Only registration uses the prefixed name; the functions here take the short one, such as
// "mkdir", for their error texts.
std::string wireName(const char* command) { return std::string("plugin:fs|") + command; }

// Resolves `requested` for `access`, then runs `body` on the canonical path;
// a refusal is the answer instead.
template <typename Body>
Answer inScope(const char* command, const std::string& requested, Access access, Body body) {
  // The body is not run at all on a refusal. Inside it, use the path passed in and not the
  // requested text, as only the former has been checked against the scope.
  auto resolved = resolve_in_scope(command, requested, access);
  if (auto* refusal = std::get_if<std::string>(&resolved)) return Answer::failure(*refusal);
  return body(std::get<fs::path>(resolved));
}

// Gives texts such as: mkdir: "/a/b": reason.
Answer systemFailure(const char* command, const std::string& requested, const std::string& reason) {
  return Answer::failure(std::string(command) + ": \"" + requested + "\": " + reason);
}

// The file's bytes, or the failure to answer.
std::variant<std::string, Answer> readContents(const char* command, const std::string& requested,
                                               const fs::path& path) {
  std::error_code error;
  const std::uintmax_t size = fs::file_size(path, error);
  // A file of exactly 26214400 bytes is still read. If the size cannot be found out, the read
  // below is tried anyway and reports the reason itself.
  if (!error && size > kMaxReadBytes)
    return systemFailure(command, requested,
                         "file is larger than the 25 MiB (26214400 bytes) read limit");
  std::string contents;
  if (auto failure = read_whole_file(path, contents))
    return systemFailure(command, requested, *failure);
  return contents;
}

// The converter receives the whole content and decides the form of the answer: an array of numbers
// for read_file, a string for read_text_file. It is not called when the path is refused or the
// read fails.
template <typename ToJson>
Answer readAs(const char* command, const std::string& requested, ToJson toJson) {
  return inScope(command, requested, Access::Read, [&](const fs::path& path) {
    auto contents = readContents(command, requested, path);
    if (auto* failure = std::get_if<Answer>(&contents)) return *failure;
    return Answer::success(toJson(std::get<std::string>(contents)));
  });
}

// Bytes become numbers from 0 to 255. The cast is needed because char may be signed, and the byte
// 0xFF would then be sent as -1.
Json bytesJson(const std::string& contents) {
  Json bytes = Json::array();
  // Reserves the array in one go, as it gets one element per byte and could otherwise be moved
  // many times while growing.
  bytes.get_ref<Json::array_t&>().reserve(contents.size());
  for (char byte : contents) bytes.push_back(static_cast<unsigned char>(byte));
  return bytes;
}

Answer writeContents(const char* command, const std::string& requested, std::string_view contents) {
  return inScope(command, requested, Access::Write, [&](const fs::path& path) {
    // The secrets file in the data folder is the user's alone.
    const bool ownerOnly = path.filename() == "secrets-fallback.json";
    // The content goes to a new file that takes the place of the old one, so a failed write leaves
    // the old content readable.
    if (auto failure = fs_access::replace_file(path, contents, ownerOnly))
      return systemFailure(command, requested, *failure);
    return Answer::success();
  });
}

Answer exists(const std::string& requested) {
  return inScope("exists", requested, Access::Read, [](const fs::path& path) {
    std::error_code error;
    // Looks at the entry itself and not at what a link points to, so a dangling link would count
    // as existing. An error while looking is not reported; the answer is false then.
    return Answer::success(fs::exists(fs::symlink_status(path, error)));
  });
}

// Lists one level only, without descending into subfolders.
Answer readDir(const std::string& requested) {
  static constexpr const char* kCommand = "read_dir";
  return inScope(kCommand, requested, Access::Read, [&](const fs::path& path) {
    std::error_code error;
    Json entries = Json::array();
    // A folder that cannot be opened sets the error and skips the loop. The increment that takes
    // an error code is used so that a failure midway ends the loop instead of throwing.
    for (fs::directory_iterator it(path, error), end; !error && it != end; it.increment(error)) {
      // A failed type query on one entry must not end the listing; its flag is just false. For a
      // link, isDirectory and isFile describe the target, so a link to a folder has both
      // isDirectory and isSymlink set.
      std::error_code ignored;
      entries.push_back({{"name", path_to_utf8(it->path().filename())},
                         {"isDirectory", it->is_directory(ignored)},
                         {"isFile", it->is_regular_file(ignored)},
                         {"isSymlink", it->is_symlink(ignored)}});
    }
    // An error midway answers a failure rather than the entries gathered so far, so the page never
    // takes a partial list for a full one.
    if (error) return systemFailure(kCommand, requested, error.message());
    // The file system gives entries in no particular order; sorting by name makes the answer
    // stable.
    std::sort(entries.begin(), entries.end(),
              [](const Json& a, const Json& b) { return a["name"] < b["name"]; });
    return Answer::success(std::move(entries));
  });
}

// Without recursive the parent must exist and the folder must not. With it, missing parents are
// created and an existing folder is a success.
Answer makeDir(const std::string& requested, bool recursive) {
  static constexpr const char* kCommand = "mkdir";
  return inScope(kCommand, requested, Access::CreateFolder, [&](const fs::path& path) {
    std::error_code error;
    if (recursive)
      fs::create_directories(path, error);
    else if (!fs::create_directory(path, error) && !error)
      error = std::make_error_code(std::errc::file_exists);
    if (error) return systemFailure(kCommand, requested, error.message());
    return Answer::success();
  });
}

// The source may also be a file dropped on the window: the user handed it
// over and now chooses where a copy goes.
std::variant<fs::path, std::string> copySource(const std::string& requested) {
  // The scope is tried first and the dropped files only after a refusal. If both refuse, the
  // scope's text is the one answered.
  auto scoped = resolve_in_scope("copy_file", requested, Access::Read);
  if (std::holds_alternative<fs::path>(scoped)) return scoped;
  auto dropped = check_path_granted(path_from_utf8(requested), "copy_file");
  if (std::holds_alternative<fs::path>(dropped)) return dropped;
  return scoped;
}

Answer copyFile(const std::string& fromPath, const std::string& toPath) {
  static constexpr const char* kCommand = "copy_file";
  auto source = copySource(fromPath);
  // The source is checked before the target, so when both are out of bounds the page hears about
  // the source.
  if (auto* refusal = std::get_if<std::string>(&source)) return Answer::failure(*refusal);
  return inScope(kCommand, toPath, Access::Write, [&](const fs::path& target) {
    // The error text names both paths, because the failure may come from reading one or writing
    // the other.
    if (auto failure = fs_access::replace_file_with_copy(std::get<fs::path>(source), target))
      return Answer::failure(std::string(kCommand) + ": \"" + fromPath + "\" to \"" + toPath +
                             "\": " + *failure);
    return Answer::success();
  });
}

}  // namespace

// The parameter names listed here are the keys the page must send, in the order of the lambda's
// parameters. An optional one may be left out.
void addFsPluginCommands(shell::CommandTable& table) {
  table.add(wireName("exists"), Mode::Async, params<std::string>("path"),
            [](CommandContext&, const std::string& path) { return exists(path); });
  table.add(wireName("read_file"), Mode::Async, params<std::string>("path"),
            [](CommandContext&, const std::string& path) {
              return readAs("read_file", path, bytesJson);
            });
  table.add(wireName("read_text_file"), Mode::Async, params<std::string>("path"),
            [](CommandContext&, const std::string& path) {
              return readAs("read_text_file", path, [](std::string text) { return Json(text); });
            });
  table.add(wireName("read_dir"), Mode::Async, params<std::string>("path"),
            [](CommandContext&, const std::string& path) { return readDir(path); });
  table.add(wireName("mkdir"), Mode::Async,
            params<std::string, std::optional<bool>>("path", "recursive"),
            [](CommandContext&, const std::string& path, std::optional<bool> recursive) {
              return makeDir(path, recursive.value_or(false));
            });
  table.add(wireName("write_file"), Mode::Async, params<std::string, shell::Bytes>("path", "data"),
            [](CommandContext&, const std::string& path, const shell::Bytes& data) {
              // Views the received bytes without copying them; the view is used only during this
              // call, while the data is still held by the caller.
              return writeContents(
                  "write_file", path,
                  std::string_view(reinterpret_cast<const char*>(data.data()), data.size()));
            });
  table.add(wireName("write_text_file"), Mode::Async,
            params<std::string, std::string>("path", "data"),
            [](CommandContext&, const std::string& path, const std::string& data) {
              return writeContents("write_text_file", path, data);
            });
  table.add(wireName("copy_file"), Mode::Async,
            params<std::string, std::string>("fromPath", "toPath"),
            [](CommandContext&, const std::string& from, const std::string& to) {
              return copyFile(from, to);
            });
}

}  // namespace corvanta
