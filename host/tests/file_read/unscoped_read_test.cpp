/*
 * Tests the commands that read or stat a file outside the usual scope, which they do just for
 * paths granted earlier. A test grants a path through grant_native_file_path_for_read, then sends
 * a command through the table and compares its answer. The grants are shared by the process and
 * not by the table, so a grant made before a call holds for a table built afterwards. Much of the
 * file pins how a path is matched: it is resolved on the file system, both when granted and when
 * asked for, and the results must agree.
 */
#include "file_read/read_grants.h"
#include "lib/commands.h"

#include "support/recording_app.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>

namespace corvanta {
namespace {

namespace fs = std::filesystem;
using testing::callCommand;
using testing::RecordingApp;
using testing::TempDir;
using testing::writeFile;

// Makes a new app and table for each call, so nothing but the process-wide grant set carries over
// between calls. Building the JSON and dumping it also escapes special characters in the path.
shell::Answer call(const std::string& command, const std::string& path) {
  RecordingApp app;
  return callCommand(commandTable(), app, command, shell::Json({{"path", path}}).dump());
}

// The cast matters where char is signed: byte 0x80 would otherwise become -128 instead of the 128
// the command answers.
shell::Json bytesOf(const std::string& text) {
  shell::Json bytes = shell::Json::array();
  for (char c : text) bytes.push_back(static_cast<unsigned char>(c));
  return bytes;
}

// The ASSERT marks the test as failed but leaves just this helper, so the calling test still runs
// on.
void grant(const fs::path& path) {
  auto failure = grant_native_file_path_for_read(path);
  ASSERT_FALSE(failure) << *failure;
}

// The grant set lives for the whole test process, so every test works in a
// fresh folder whose paths no other test has granted.
class UnscopedRead : public ::testing::Test {
 protected:
  TempDir dir_;
};

TEST_F(UnscopedRead, ReadsEveryByteOfADroppedFile) {
  // The length is given because the first byte is zero; without it the string would end there and
  // be empty.
  std::string contents("\x00\x01\x7f\x80\xfe\xff", 6);
  contents += "héllo";
  writeFile(dir_.path() / "dropped.bin", contents);
  grant(dir_.path() / "dropped.bin");

  shell::Answer answer = call("read_file_unscoped", (dir_.path() / "dropped.bin").string());
  ASSERT_TRUE(answer.ok()) << answer.error();
  EXPECT_EQ(answer.value(), bytesOf(contents));
}

TEST_F(UnscopedRead, ReadsEmptyAndLargeFiles) {
  writeFile(dir_.path() / "empty", "");
  // That is 196625 bytes, 17 more than three blocks of 64 KiB, so the size falls on no round
  // boundary. The fill below makes neighbouring bytes differ, so data shifted by one byte would
  // show.
  std::string large(3 * 64 * 1024 + 17, '\0');
  for (std::size_t i = 0; i < large.size(); ++i) large[i] = static_cast<char>(i * 31);
  writeFile(dir_.path() / "large", large);
  grant(dir_.path() / "empty");
  grant(dir_.path() / "large");

  EXPECT_EQ(call("read_file_unscoped", (dir_.path() / "empty").string()).value(),
            shell::Json::array());
  EXPECT_EQ(call("read_file_unscoped", (dir_.path() / "large").string()).value(), bytesOf(large));
  EXPECT_EQ(call("stat_file_unscoped", (dir_.path() / "large").string()).value(),
            shell::Json({{"size", large.size()}}));
}

TEST_F(UnscopedRead, RefusesToLoadAFileOverTheReadLimitButStillStatsIt) {
  const fs::path huge = dir_.path() / "huge.iso";
  writeFile(huge, "");
  // One byte over the limit: 25 * 1024 * 1024 is 26214400, and the file has 26214401.
  fs::resize_file(huge, 25 * 1024 * 1024 + 1);  // sparse: costs no disk
  grant(huge);
  EXPECT_EQ(call("read_file_unscoped", huge.string()).error(),
            "read_file_unscoped: file is larger than the 25 MiB (26214400 bytes) read limit");
  // The limit guards against loading contents, so asking for the size still works.
  EXPECT_EQ(call("stat_file_unscoped", huge.string()).value(),
            shell::Json({{"size", 25 * 1024 * 1024 + 1}}));
}

TEST_F(UnscopedRead, StatAnswersTheSizeOfADroppedFile) {
  writeFile(dir_.path() / "a.txt", "12345");
  grant(dir_.path() / "a.txt");
  shell::Answer answer = call("stat_file_unscoped", (dir_.path() / "a.txt").string());
  ASSERT_TRUE(answer.ok()) << answer.error();
  EXPECT_EQ(answer.value(), shell::Json({{"size", 5}}));
}

// No such file is made; being relative is enough for the refusal, which here names the grant
// function and not a command.
TEST(ReadGrant, RefusesARelativePath) {
  auto failure = grant_native_file_path_for_read("notes.txt");
  ASSERT_TRUE(failure);
  EXPECT_EQ(*failure, "grant_native_file_path_for_read: refusing relative path");
}

// Requests each command must refuse, given a folder with "granted.txt" granted.
struct RefusalCase {
  // Becomes part of the generated test name, so it may hold just letters, digits and underscores.
  const char* name;
  // A function rather than a string, because the folder does not exist until the test runs. The
  // lambdas in the table capture nothing and so convert to this pointer type.
  std::string (*path)(const fs::path& dir);
  const char* reason;
};

const char* kRelative = "refusing relative path";
const char* kNotGranted = "path was not granted by picker or drop";

// The empty path counts as relative. A file that does not exist gets the same "not granted" answer
// as one that does, because the grant is checked first. Neither a shorter spelling such as
// "granted.tx" nor a path that passes through the granted file may borrow its grant.
const RefusalCase kRefusals[] = {
    {"relative", [](const fs::path&) { return std::string("notes.txt"); }, kRelative},
    {"relativeDotDot", [](const fs::path&) { return std::string("../granted.txt"); }, kRelative},
    {"empty", [](const fs::path&) { return std::string(); }, kRelative},
    {"sibling", [](const fs::path& d) { return (d / "secret.txt").string(); }, kNotGranted},
    {"system", [](const fs::path&) { return std::string("/etc/passwd"); }, kNotGranted},
    {"parentFolder", [](const fs::path& d) { return d.string(); }, kNotGranted},
    {"missing", [](const fs::path& d) { return (d / "nope").string(); }, kNotGranted},
    {"prefixOfGrant", [](const fs::path& d) { return (d / "granted.tx").string(); }, kNotGranted},
    {"throughGrantAsFolder",
     [](const fs::path& d) { return (d / "granted.txt" / ".." / "secret.txt").string(); },
     kNotGranted},
};

class UnscopedRefusal : public ::testing::TestWithParam<std::tuple<const char*, RefusalCase>> {};

TEST_P(UnscopedRefusal, AnswersTheCommandsRefusal) {
  const auto& [command, refusal] = GetParam();
  TempDir dir;
  writeFile(dir.path() / "granted.txt", "ok");
  // The file exists, so a refusal for it comes from the missing grant and not from a missing file.
  writeFile(dir.path() / "secret.txt", "secret");
  grant(dir.path() / "granted.txt");

  EXPECT_EQ(call(command, refusal.path(dir.path())).error(),
            std::string(command) + ": " + refusal.reason);
}

// Pairs both commands with each of the nine refusals, which gives 18 tests.
INSTANTIATE_TEST_SUITE_P(Paths, UnscopedRefusal,
                         ::testing::Combine(::testing::Values("read_file_unscoped",
                                                              "stat_file_unscoped"),
                                            ::testing::ValuesIn(kRefusals)),
                         [](const auto& info) {
                           // Gives names such as read_file_unscoped_sibling.
                           return std::string(std::get<0>(info.param)) + "_" +
                                  std::get<1>(info.param).name;
                         });

TEST_F(UnscopedRead, DotDotSpellingsOfAGrantedFileReadThatFile) {
  // The folder has to exist for "sub/.." to be resolved on the file system.
  fs::create_directories(dir_.path() / "sub");
  writeFile(dir_.path() / "a.txt", "a");
  grant(dir_.path() / "sub" / ".." / "a.txt");
  // Neither spelling read here is the one that was granted; they match because they lead to the
  // same file.
  EXPECT_EQ(call("read_file_unscoped", (dir_.path() / "a.txt").string()).value(), bytesOf("a"));
  EXPECT_EQ(call("read_file_unscoped", (dir_.path() / "./sub/../a.txt").string()).value(),
            bytesOf("a"));
}

TEST_F(UnscopedRead, ADotDotGrantThroughASymlinkNamesTheFileItResolvesTo) {
  // "link/../x.txt" lexically looks like "<dir>/x.txt", but the link leads
  // into deep/inner, so the file granted is deep/x.txt.
  fs::create_directories(dir_.path() / "deep" / "inner");
  writeFile(dir_.path() / "deep" / "x.txt", "deep");
  writeFile(dir_.path() / "x.txt", "shallow");
  fs::create_directory_symlink(dir_.path() / "deep" / "inner", dir_.path() / "link");
  grant(dir_.path() / "link" / ".." / "x.txt");

  EXPECT_EQ(call("read_file_unscoped", (dir_.path() / "link" / ".." / "x.txt").string()).value(),
            bytesOf("deep"));
  // Shortening "link/.." as text would have granted this file instead, so it must stay refused.
  EXPECT_EQ(call("read_file_unscoped", (dir_.path() / "x.txt").string()).error(),
            "read_file_unscoped: path was not granted by picker or drop");
}

TEST_F(UnscopedRead, RetargetingAGrantedSymlinkDoesNotCarryTheGrant) {
  writeFile(dir_.path() / "dropped.txt", "dropped");
  writeFile(dir_.path() / "secret.txt", "secret");
  fs::create_symlink(dir_.path() / "dropped.txt", dir_.path() / "link");
  grant(dir_.path() / "link");
  // First shows that the grant works through the link, so the refusals below come from the new
  // target.
  EXPECT_EQ(call("read_file_unscoped", (dir_.path() / "link").string()).value(),
            bytesOf("dropped"));

  fs::remove(dir_.path() / "link");
  // The link has the same name as before but now leads to a file that was never granted. The grant
  // belongs to the file the link led to when it was granted.
  fs::create_symlink(dir_.path() / "secret.txt", dir_.path() / "link");
  for (const char* command : {"read_file_unscoped", "stat_file_unscoped"})
    EXPECT_EQ(call(command, (dir_.path() / "link").string()).error(),
              std::string(command) + ": path was not granted by picker or drop");
}

// The folder itself is granted without error, but paths are matched whole, so a granted folder
// does not act as a prefix for what lies below it.
TEST_F(UnscopedRead, AGrantedFolderGrantsNothingInside) {
  fs::create_directories(dir_.path() / "folder");
  writeFile(dir_.path() / "folder" / "inner.txt", "inner");
  grant(dir_.path() / "folder");
  EXPECT_EQ(call("read_file_unscoped", (dir_.path() / "folder" / "inner.txt").string()).error(),
            "read_file_unscoped: path was not granted by picker or drop");
}

TEST_F(UnscopedRead, StatOfADroppedFolderIsNotAFile) {
  fs::create_directories(dir_.path() / "folder");
  grant(dir_.path() / "folder");
  EXPECT_EQ(call("stat_file_unscoped", (dir_.path() / "folder").string()).error(),
            "stat_file_unscoped: not a file");
  // The folder passes the grant check, and the read then fails with the system's own message,
  // unlike stat, which has its own wording.
  const std::string readError =
      call("read_file_unscoped", (dir_.path() / "folder").string()).error();
  EXPECT_EQ(readError, "read_file_unscoped: Is a directory");
}

// The grant outlives the file, so the answer is the system's error. A missing path that was never
// granted is refused as not granted instead.
TEST_F(UnscopedRead, AGrantedFileThatIsGoneAnswersTheSystemError) {
  writeFile(dir_.path() / "gone.txt", "x");
  grant(dir_.path() / "gone.txt");
  fs::remove(dir_.path() / "gone.txt");
  for (const char* command : {"read_file_unscoped", "stat_file_unscoped"})
    EXPECT_EQ(call(command, (dir_.path() / "gone.txt").string()).error(),
              std::string(command) + ": No such file or directory");
}

TEST_F(UnscopedRead, GrantsLastForTheRunAndSurviveRecreatingTheFile) {
  writeFile(dir_.path() / "a.txt", "first");
  grant(dir_.path() / "a.txt");
  fs::remove(dir_.path() / "a.txt");
  // A new file under the old path is covered: the grant is tied to the resolved path, not to the
  // particular file that was there.
  writeFile(dir_.path() / "a.txt", "second");
  EXPECT_EQ(call("read_file_unscoped", (dir_.path() / "a.txt").string()).value(),
            bytesOf("second"));
}

TEST(CheckPathGranted, AnswersTheCanonicalPathToRead) {
  TempDir dir;
  fs::create_directories(dir.path() / "real");
  writeFile(dir.path() / "real" / "f", "f");
  fs::create_directory_symlink(dir.path() / "real", dir.path() / "alias");
  grant(dir.path() / "alias" / "f");
  auto checked = check_path_granted(dir.path() / "alias" / "f", "cmd");
  // The result holds either the path to read or the text of a refusal. The message after << is
  // evaluated just when the check fails, which is when the text is there to get.
  ASSERT_TRUE(std::holds_alternative<fs::path>(checked)) << std::get<std::string>(checked);
  // The answer has the link resolved, "real/f" rather than "alias/f", so a caller that opens it
  // does not follow the link again.
  EXPECT_EQ(std::get<fs::path>(checked), fs::canonical(dir.path() / "real" / "f"));
}

// With no path at all, the failure has the dispatcher's wording for arguments, not the "command:
// reason" form of the refusals above.
TEST(UnscopedArguments, AMissingPathIsAnArgumentErrorInsideTheTask) {
  RecordingApp app;
  for (const char* command : {"read_file_unscoped", "stat_file_unscoped"})
    EXPECT_EQ(callCommand(commandTable(), app, command, "{}").error(),
              std::string("invalid args `path` for command `") + command + "`: command " + command +
                  " missing required key path");
}

}  // namespace
}  // namespace corvanta
