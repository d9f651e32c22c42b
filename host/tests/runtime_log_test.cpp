/*
 * Exercises the runtime log through append_runtime_log and the debug_log, read_runtime_log and
 * delete_runtime_log commands, then checks the real files in a temporary data directory. The log's
 * open state outlives a single test, so the RuntimeLog fixture closes it on both sides of each
 * one. Two generations matter throughout: the current file and the older one that rotation
 * replaces. The parameterized fixtures build on the same base to cover size limits and level tags.
 */
#include "lib/runtime_log.h"
#include "lib/commands.h"

#include "support/recording_app.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace corvanta {
namespace {

namespace fs = std::filesystem;
using testing::callCommand;
using testing::readFile;
using testing::RecordingApp;
using testing::TempDataDir;
using testing::writeFile;

// Milliseconds since the epoch on the system clock, the scale the log's own stamps are compared
// against.
std::int64_t nowMillis() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// A final newline adds no empty entry: "a\nb\n" gives two lines, so the size can serve as a count
// of log lines.
std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  return lines;
}

// Each test gets its own data directory and starts with no open log, as a
// fresh run does.
class RuntimeLog : public ::testing::Test {
 protected:
  // Without this, an append could go to a log left open by an earlier test instead of this test's
  // directory.
  void SetUp() override { close_runtime_log(); }
  void TearDown() override { close_runtime_log(); }

  // args is JSON text. Every call gets a new RecordingApp, so successive commands share nothing
  // through the app.
  shell::Answer call(const std::string& command, const std::string& args = "{}") {
    RecordingApp app;
    return callCommand(commandTable(), app, command, args);
  }

  fs::path log() const { return data_.dataDir() / "corvanta-runtime.log"; }
  fs::path older() const { return data_.dataDir() / "corvanta-runtime.log.1"; }

  TempDataDir data_;
};

TEST_F(RuntimeLog, PathsAreInTheDataDirectory) {
  EXPECT_EQ(runtime_log_path(), log());
  EXPECT_EQ(runtime_log_rotated_path(), older());
}

TEST_F(RuntimeLog, WritesATimestampedLineAndAnUntimedStandardErrorCopy) {
  // The two clock readings bracket the append, so the stamp can be checked without knowing its
  // exact value.
  const std::int64_t before = nowMillis();
  ::testing::internal::CaptureStderr();
  append_runtime_log("deep-link", "registered corvanta: ✓");
  const std::string stderrText = ::testing::internal::GetCapturedStderr();
  const std::int64_t after = nowMillis();

  EXPECT_EQ(stderrText, "[deep-link] registered corvanta: ✓\n");
  const std::string text = readFile(log());
  std::smatch match;
  // regex_match must cover the whole file, so this also proves that exactly one line was written,
  // newline included. It is an ASSERT because match[1] is read next.
  ASSERT_TRUE(std::regex_match(text, match,
                               std::regex(R"(([0-9]+) \[deep-link\] registered corvanta: ✓\n)")))
      << text;
  const std::int64_t stamp = std::stoll(match[1]);
  EXPECT_GE(stamp, before);
  EXPECT_LE(stamp, after);
}

TEST_F(RuntimeLog, CreatesTheDataDirectoryOnFirstAppend) {
  // The fixture does not create the directory, so its presence later is the append's doing. Tests
  // that place files by hand must create it first.
  ASSERT_FALSE(fs::exists(data_.dataDir()));
  append_runtime_log("js:log", "first");
  EXPECT_EQ(linesOf(readFile(log())).size(), 1u);
}

TEST_F(RuntimeLog, AppendsToWhatEarlierRunsWroteAndAcrossReopening) {
  fs::create_directories(data_.dataDir());
  writeFile(log(), "1 [js:log] from an earlier run\n");
  append_runtime_log("js:info", "second");
  close_runtime_log();  // as at the end of a run
  append_runtime_log("js:warn", "third");

  const auto lines = linesOf(readFile(log()));
  ASSERT_EQ(lines.size(), 3u) << readFile(log());
  EXPECT_EQ(lines[0], "1 [js:log] from an earlier run");
  EXPECT_NE(lines[1].find(" [js:info] second"), std::string::npos);
  EXPECT_NE(lines[2].find(" [js:warn] third"), std::string::npos);
}

// No close comes between the two appends, so "two" has to land at the file's current end, not
// where "one" stopped.
TEST_F(RuntimeLog, AppendsAfterLinesAnotherWriterAdded) {
  append_runtime_log("js:log", "one");
  // Another writer appending between our lines must not be overwritten.
  {
    std::ofstream other(log(), std::ios::app | std::ios::binary);
    other << "0 [other] line\n";
  }
  append_runtime_log("js:log", "two");
  const auto lines = linesOf(readFile(log()));
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[1], "0 [other] line");
}

// The size of the log before it is opened, and whether that opening should move it aside.
struct RotationCase {
  std::uintmax_t size;
  bool rotates;
};

// GoogleTest finds this by argument type and uses it to describe a failing parameter readably.
void PrintTo(const RotationCase& c, std::ostream* out) {
  *out << c.size << " bytes" << (c.rotates ? " (rotates)" : " (appended to)");
}

class RuntimeLogRotation : public RuntimeLog, public ::testing::WithParamInterface<RotationCase> {};

TEST_P(RuntimeLogRotation, MovesALargeLogAsideAtOpeningReplacingTheOlderGeneration) {
  fs::create_directories(data_.dataDir());
  // The filler has no newline, so when the file is kept the new entry follows it on the same line.
  // The check below therefore searches from previous.size() instead of counting lines.
  const std::string previous(GetParam().size, 'p');
  writeFile(log(), previous);
  writeFile(older(), "older generation\n");

  append_runtime_log("js:log", "new run");

  const std::string current = readFile(log());
  if (GetParam().rotates) {
    // The planted older file is 17 bytes long, so a size equal to the parameter shows that it was
    // replaced.
    EXPECT_EQ(fs::file_size(older()), GetParam().size) << "the log became the older generation";
    EXPECT_EQ(linesOf(current).size(), 1u);
    EXPECT_NE(current.find("[js:log] new run\n"), std::string::npos);
  } else {
    EXPECT_EQ(readFile(older()), "older generation\n");
    EXPECT_EQ(current.substr(0, previous.size()), previous);
    EXPECT_NE(current.find("[js:log] new run\n", previous.size()), std::string::npos);
  }
}

// Pins the boundary: a log of exactly the limit rotates, one byte less does not. An empty log must
// not push out the older generation.
INSTANTIATE_TEST_SUITE_P(Sizes, RuntimeLogRotation,
                         ::testing::Values(RotationCase{kRuntimeLogRotateBytes - 1, false},
                                           RotationCase{kRuntimeLogRotateBytes, true},
                                           RotationCase{kRuntimeLogRotateBytes + 4096, true},
                                           RotationCase{0, false}));

TEST_F(RuntimeLog, RotatesWhenAnAppendTakesTheLogPastTheLimit) {
  // Just under the limit when opened, so the opening keeps it.
  fs::create_directories(log().parent_path());
  // With the newline the file is 99 bytes short of the limit. The first entry takes 45 bytes with
  // a 13-digit stamp, so it still fits; the 200 x's cannot.
  writeFile(log(), std::string(kRuntimeLogRotateBytes - 100, 'o') + "\n");
  append_runtime_log("js:log", "opened near the limit");
  EXPECT_FALSE(fs::exists(older()));
  append_runtime_log("js:log", std::string(200, 'x'));  // crosses the limit

  append_runtime_log("js:log", "after the crossing");
  ASSERT_TRUE(fs::exists(older()));
  // The line that crosses the limit stays whole in the older generation, and the entry after it is
  // the first in the new file.
  EXPECT_NE(readFile(older()).find(std::string(200, 'x')), std::string::npos);
  const auto current = linesOf(readFile(log()));
  ASSERT_EQ(current.size(), 1u);
  EXPECT_NE(current[0].find("after the crossing"), std::string::npos);
}

TEST_F(RuntimeLog, StandardErrorCopyContinuesWhenTheFileCannotBeOpened) {
  // Opening a directory as a file fails, which stands in for any open error. The folder is empty,
  // so the plain remove below can clear it.
  fs::create_directories(log());  // a folder where the log must go
  ::testing::internal::CaptureStderr();
  append_runtime_log("js:error", "still visible");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "[js:error] still visible\n");

  // The next append tries to open again.
  fs::remove(log());
  append_runtime_log("js:error", "written now");
  EXPECT_NE(readFile(log()).find("[js:error] written now"), std::string::npos);
}

// Every line must stay in one generation, since only log() is read: 1600 lines of up to 41 bytes
// come to about 65 KB. Raising the counts far enough to reach kRuntimeLogRotateBytes would break
// the count below.
TEST_F(RuntimeLog, ConcurrentAppendsKeepEveryLineWhole) {
  constexpr int kThreads = 8;
  constexpr int kLines = 200;
  ::testing::internal::CaptureStderr();
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([t] {
      for (int i = 0; i < kLines; ++i)
        append_runtime_log("js:log", "thread " + std::to_string(t) + " line " + std::to_string(i));
    });
  // All writers must have finished before the capture ends and the file is read.
  for (auto& thread : threads) thread.join();
  ::testing::internal::GetCapturedStderr();

  const auto lines = linesOf(readFile(log()));
  ASSERT_EQ(lines.size(), static_cast<std::size_t>(kThreads * kLines));
  // A full match per line catches entries mixed into one another. The order between threads is
  // left open.
  const std::regex shape(R"([0-9]+ \[js:log\] thread [0-9]+ line [0-9]+)");
  for (const std::string& line : lines) ASSERT_TRUE(std::regex_match(line, shape)) << line;
}

// The level a page sends, and the tag its line should carry.
struct LevelCase {
  const char* level;
  const char* tag;
};

void PrintTo(const LevelCase& c, std::ostream* out) { *out << '"' << c.level << "\" -> " << c.tag; }

class DebugLog : public RuntimeLog, public ::testing::WithParamInterface<LevelCase> {};

// The message starts with a bracketed word of its own, which must pass through unchanged after the
// tag.
TEST_P(DebugLog, TagsThePageLineByItsLevel) {
  const shell::Json args = {{"level", GetParam().level}, {"message", "[boot] 3 ready"}};
  ::testing::internal::CaptureStderr();
  shell::Answer answer = call("debug_log", args.dump());
  const std::string stderrText = ::testing::internal::GetCapturedStderr();
  ASSERT_TRUE(answer.ok()) << answer.error();
  EXPECT_TRUE(answer.value().is_null());

  const std::string expected = std::string("[") + GetParam().tag + "] [boot] 3 ready\n";
  EXPECT_EQ(stderrText, expected);
  const std::string text = readFile(log());
  // Cutting through the first space removes the stamp; the rest of the file must equal the
  // standard error copy.
  EXPECT_EQ(text.substr(text.find(' ') + 1), expected);
}

// Levels match exactly: another case, a trailing space or an unlisted word such as "trace" falls
// back to js:log.
INSTANTIATE_TEST_SUITE_P(
    Levels, DebugLog,
    ::testing::Values(LevelCase{"log", "js:log"}, LevelCase{"error", "js:error"},
                      LevelCase{"debug", "js:debug"}, LevelCase{"warn", "js:warn"},
                      LevelCase{"info", "js:info"}, LevelCase{"trace", "js:log"},
                      LevelCase{"", "js:log"}, LevelCase{"ERROR", "js:log"},
                      LevelCase{"error ", "js:log"}));

// Each call leaves out one required key. The missing file at the end shows that a rejected call
// logs nothing.
TEST_F(RuntimeLog, DebugLogReadsLevelThenMessage) {
  EXPECT_EQ(call("debug_log", R"({"message":"m"})").error(),
            "invalid args `level` for command `debug_log`: command debug_log missing required key "
            "level");
  EXPECT_EQ(call("debug_log", R"({"level":"log"})").error(),
            "invalid args `message` for command `debug_log`: command debug_log missing required "
            "key message");
  EXPECT_FALSE(fs::exists(log()));
}

TEST_F(RuntimeLog, ReadAnswersTheCurrentGenerationOnly) {
  fs::create_directories(data_.dataDir());
  writeFile(older(), "older\n");
  append_runtime_log("js:log", "current");
  shell::Answer answer = call("read_runtime_log");
  ASSERT_TRUE(answer.ok()) << answer.error();
  // The answer is one JSON string holding the file's full text, stamps included.
  EXPECT_EQ(answer.value(), readFile(log()));
  EXPECT_EQ(answer.value().get<std::string>().find("older"), std::string::npos);
}

// Nothing has been appended, so neither the file nor its directory exists; reading reports that
// and does not answer with empty text.
TEST_F(RuntimeLog, ReadOfAMissingLogNamesThePath) {
  shell::Answer answer = call("read_runtime_log");
  ASSERT_FALSE(answer.ok());
  EXPECT_EQ(answer.error(), "failed to read " + log().string() + ": No such file or directory");
}

TEST_F(RuntimeLog, DeleteRemovesBothGenerationsAndTheNextAppendStartsAFreshFile) {
  // Leaves the log open, so the delete command has to deal with a live handle as well as the
  // files.
  append_runtime_log("js:log", "before");
  writeFile(older(), "older\n");

  shell::Answer answer = call("delete_runtime_log");
  ASSERT_TRUE(answer.ok()) << answer.error();
  EXPECT_TRUE(answer.value().is_null());
  EXPECT_FALSE(fs::exists(log()));
  EXPECT_FALSE(fs::exists(older()));

  append_runtime_log("js:log", "after");
  const auto lines = linesOf(readFile(log()));
  // Writing through a handle to the deleted file would leave nothing at log() to read.
  ASSERT_EQ(lines.size(), 1u) << "the old handle was closed, not written through";
  EXPECT_NE(lines[0].find("[js:log] after"), std::string::npos);
}

// Missing files count as already deleted, so the command can be repeated.
TEST_F(RuntimeLog, DeleteWithNoLogAnswersNull) {
  shell::Answer answer = call("delete_runtime_log");
  ASSERT_TRUE(answer.ok()) << answer.error();
  EXPECT_TRUE(answer.value().is_null());
}

// The current log is deleted first, so its failure must leave the older file in place.
TEST_F(RuntimeLog, DeleteStopsAtTheFirstFailure) {
  fs::create_directories(log());  // cannot be deleted as a file
  writeFile(older(), "older\n");
  shell::Answer answer = call("delete_runtime_log");
  ASSERT_FALSE(answer.ok());
  const std::string prefix = "failed to delete " + log().string() + ": ";
  // rfind with position 0 tests for a prefix only; the system's reason after it is not compared.
  EXPECT_EQ(answer.error().rfind(prefix, 0), 0u) << answer.error();
  EXPECT_TRUE(fs::exists(older())) << "the older generation is not reached";
}

}  // namespace
}  // namespace corvanta
