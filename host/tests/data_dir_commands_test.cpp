/*
 * Exercises two commands that work in the application's data directory: one answers a path, the
 * other deletes a database and its companion files. Each test has its own temporary root through
 * TempDataDir, runs the command through call() and checks the answer, the files left on disk, or
 * both. Both commands create the data directory when the name is valid but refuse a bad name
 * first, so a directory that does not exist afterwards proves an early refusal.
 */
#include "lib/commands.h"

#include "support/recording_app.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace corvanta {
namespace {

namespace fs = std::filesystem;
using testing::callCommand;
using testing::RecordingApp;
using testing::TempDataDir;
using testing::writeFile;

shell::Json filenameArgs(const std::string& filename) { return {{"filename", filename}}; }

// The app lives only as long as the call, so tests built on this helper can judge a command by its
// answer and by the disk, not by emitted events.
shell::Answer call(const std::string& command, const shell::Json& args) {
  RecordingApp app;
  return callCommand(commandTable(), app, command, args.dump());
}

// Lists one level, subfolders included. The set is needed because directory_iterator gives entries
// in no specified order. The directory must exist, or the iterator throws.
std::set<std::string> namesIn(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.insert(entry.path().filename());
  return names;
}

TEST(CorvantaDataPath, EmptyNameAnswersTheDirectoryAndCreatesItWithItsParents) {
  TempDataDir data;
  testing::ScopedEnv env;
  // Neither "a" nor "b" exists yet, so the command has to create three levels, ending in
  // "Corvanta".
  const fs::path nested = data.root() / "a" / "b";
  env.set("LOCALAPPDATA", nested.c_str());

  shell::Answer answer = call("corvanta_data_path", filenameArgs(""));
  ASSERT_TRUE(answer.ok()) << answer.error();
  EXPECT_EQ(answer.value(), (nested / "Corvanta").string());
  EXPECT_TRUE(fs::is_directory(nested / "Corvanta"));
}

TEST(CorvantaDataPath, JoinsTheNameWithoutCreatingTheFile) {
  TempDataDir data;
  shell::Answer answer = call("corvanta_data_path", filenameArgs("corvanta.db"));
  ASSERT_TRUE(answer.ok()) << answer.error();
  EXPECT_EQ(answer.value(), (data.dataDir() / "corvanta.db").string());
  EXPECT_TRUE(fs::is_directory(data.dataDir()));
  EXPECT_FALSE(fs::exists(data.dataDir() / "corvanta.db"));
}

TEST(CorvantaDataPath, ReportsAFolderThatCannotBeCreated) {
  TempDataDir data;
  // With a plain file in the parent's place, creating "blocker/Corvanta" fails for every user,
  // whereas a folder without write permission would not stop root.
  writeFile(data.root() / "blocker", "a file where a folder must go");
  testing::ScopedEnv env;
  env.set("LOCALAPPDATA", (data.root() / "blocker").c_str());

  shell::Answer answer = call("corvanta_data_path", filenameArgs("corvanta.db"));
  ASSERT_FALSE(answer.ok());
  const std::string prefix =
      "failed to create " + (data.root() / "blocker" / "Corvanta").string() + ": ";
  // rfind with position 0 can match only at the start, which makes it a prefix test. The system's
  // own wording after the prefix varies, so only its presence is checked.
  EXPECT_EQ(answer.error().rfind(prefix, 0), 0u) << answer.error();
  EXPECT_GT(answer.error().size(), prefix.size()) << "the system error is appended";
}

TEST(CorvantaDataPath, RefusesAPathThatIsNotUnicode) {
  TempDataDir data;
  testing::ScopedEnv env;
  // The byte 0xE9 opens a three-byte UTF-8 sequence that nothing completes. The file name itself
  // is plain ASCII, so this case shows that the whole path is judged, not just the name passed in.
  const std::string root = (data.root() / "caf\xe9").string();  // Latin-1, not UTF-8
  env.set("LOCALAPPDATA", root.c_str());

  shell::Answer answer = call("corvanta_data_path", filenameArgs("corvanta.db"));
  EXPECT_EQ(answer.error(), "non-UTF8 path: " + root + "/Corvanta/corvanta.db");
}

TEST(CorvantaDataPath, AcceptsUnicodeNames) {
  TempDataDir data;
  shell::Answer answer = call("corvanta_data_path", filenameArgs("pöst-✉.db"));
  ASSERT_TRUE(answer.ok()) << answer.error();
  EXPECT_EQ(answer.value(), (data.dataDir() / "pöst-✉.db").string());
}

// Names that would reach outside the data directory, or name it itself.
const std::vector<std::string> kEscapingNames = {"..",
                                                 ".",
                                                 "../corvanta.db",
                                                 "sub/corvanta.db",
                                                 "sub\\corvanta.db",
                                                 "/etc/passwd",
                                                 "C:corvanta.db",
                                                 "corvanta.db:stream",
                                                 std::string("..\0x", 4),
                                                 "corvanta.db/"};

class CorvantaDataPathEscape : public ::testing::TestWithParam<std::string> {};

TEST_P(CorvantaDataPathEscape, IsRefusedWithoutCreatingAnything) {
  TempDataDir data;
  shell::Answer answer = call("corvanta_data_path", filenameArgs(GetParam()));
  // The name comes back unchanged, including the one with a zero byte inside. That entry is built
  // with an explicit length of 4, because a plain literal would end at "..".
  EXPECT_EQ(answer.error(), "invalid data filename: " + GetParam());
  // The name has to be checked before the folder is created; the other order would leave an empty
  // data directory behind.
  EXPECT_FALSE(fs::exists(data.dataDir()));
}

// The empty name is not among these, since for this command it means the directory itself.
INSTANTIATE_TEST_SUITE_P(Names, CorvantaDataPathEscape, ::testing::ValuesIn(kEscapingNames));

struct SidecarCase {
  // Becomes the end of the test's name, so it must be unique and hold only letters, digits and
  // underscores.
  const char* name;
  std::vector<std::string> present;
};

class DeleteDatabaseSidecars : public ::testing::TestWithParam<SidecarCase> {};

TEST_P(DeleteDatabaseSidecars, RemovesWhicheverOfTheThreeExistAndNothingElse) {
  TempDataDir data;
  fs::create_directories(data.dataDir());
  for (const std::string& name : GetParam().present) writeFile(data.dataDir() / name, "x");
  // Neighbours that share the prefix must survive.
  const std::set<std::string> bystanders = {"corvanta.db-journal", "corvanta.db.bak",
                                            "other.db-wal", "corvanta-runtime.log"};
  for (const std::string& name : bystanders) writeFile(data.dataDir() / name, "keep");

  shell::Answer answer = call("delete_database_sidecars", filenameArgs("corvanta.db"));
  ASSERT_TRUE(answer.ok()) << answer.error();
  EXPECT_TRUE(answer.value().is_null());
  // One comparison covers both halves: a database file left behind and a lost neighbour each make
  // the sets differ.
  EXPECT_EQ(namesIn(data.dataDir()), bystanders);
}

// Each file appears alone as well as together with the others, so an absent one must neither count
// as a failure nor keep the rest from being deleted.
INSTANTIATE_TEST_SUITE_P(
    Present, DeleteDatabaseSidecars,
    ::testing::Values(SidecarCase{"none", {}}, SidecarCase{"onlyShm", {"corvanta.db-shm"}},
                      SidecarCase{"onlyWal", {"corvanta.db-wal"}},
                      SidecarCase{"onlyMain", {"corvanta.db"}},
                      SidecarCase{"all", {"corvanta.db", "corvanta.db-wal", "corvanta.db-shm"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DeleteDatabaseSidecarsNoFolder, CreatesTheDataDirectoryAndAnswersNull) {
  TempDataDir data;
  shell::Answer answer = call("delete_database_sidecars", filenameArgs("corvanta.db"));
  ASSERT_TRUE(answer.ok()) << answer.error();
  EXPECT_TRUE(fs::is_directory(data.dataDir()));
}

TEST(DeleteDatabaseSidecarsFailure, ReportsTheFirstFailureAfterTryingEveryFile) {
  TempDataDir data;
  // A folder by the database's name cannot be deleted as a file, and must not
  // be emptied or removed either.
  fs::create_directories(data.dataDir() / "corvanta.db");
  writeFile(data.dataDir() / "corvanta.db" / "inside", "keep");
  writeFile(data.dataDir() / "corvanta.db-wal", "x");
  // std::filesystem::remove also deletes an empty folder, so calling it without looking at the
  // file type first would fail this case.
  fs::create_directories(data.dataDir() / "corvanta.db-shm");

  shell::Answer answer = call("delete_database_sidecars", filenameArgs("corvanta.db"));
  // Neither folder can be deleted, yet the error names the main file: the failure for "-shm" must
  // not replace the earlier one.
  const std::string prefix = "failed to delete " + (data.dataDir() / "corvanta.db").string() + ": ";
  ASSERT_FALSE(answer.ok());
  EXPECT_EQ(answer.error().rfind(prefix, 0), 0u) << answer.error();
  // The one deletable file of the three is gone although the command as a whole reports failure.
  EXPECT_FALSE(fs::exists(data.dataDir() / "corvanta.db-wal"));
  EXPECT_TRUE(fs::exists(data.dataDir() / "corvanta.db" / "inside"));
  EXPECT_TRUE(fs::is_directory(data.dataDir() / "corvanta.db-shm")) << "even an empty folder stays";
}

TEST(DeleteDatabaseSidecarsFailure, RemovesASymlinkButNotItsTarget) {
  TempDataDir data;
  fs::create_directories(data.dataDir());
  writeFile(data.root() / "elsewhere.db", "keep");
  fs::create_symlink(data.root() / "elsewhere.db", data.dataDir() / "corvanta.db");

  ASSERT_TRUE(call("delete_database_sidecars", filenameArgs("corvanta.db")).ok());
  // is_symlink examines the link itself, while exists would follow it and answer for the target.
  EXPECT_FALSE(fs::is_symlink(data.dataDir() / "corvanta.db"));
  EXPECT_TRUE(fs::exists(data.root() / "elsewhere.db"));
}

class DeleteDatabaseSidecarsEscape : public ::testing::TestWithParam<std::string> {};

TEST_P(DeleteDatabaseSidecarsEscape, IsRefusedWithoutTouchingAnyFile) {
  TempDataDir data;
  // What an escaping name could reach: the parent of the data directory
  // (where "../corvanta.db" points) and files at its own level.
  writeFile(data.root() / "corvanta.db", "keep");
  writeFile(data.root() / "corvanta.db-wal", "keep");

  shell::Answer answer = call("delete_database_sidecars", filenameArgs(GetParam()));
  EXPECT_EQ(answer.error(), "invalid database filename: " + GetParam());
  EXPECT_FALSE(fs::exists(data.dataDir()));
  // An exact match also catches anything newly created in the root, not only a deleted file.
  EXPECT_EQ(namesIn(data.root()), (std::set<std::string>{"corvanta.db", "corvanta.db-wal"}));
}

// Here the empty name is refused, unlike in the path command: it names no file, and joined to the
// folder it would leave the folder itself as the thing to delete.
INSTANTIATE_TEST_SUITE_P(Names, DeleteDatabaseSidecarsEscape,
                         ::testing::Values("", "..", ".", "../corvanta.db", "sub/corvanta.db",
                                           "sub\\corvanta.db", "/etc/passwd",
                                           std::string("..\0x", 4)));

TEST(DeleteDatabaseSidecarsEscape, DotNeverRemovesTheEmptyDataDirectory) {
  TempDataDir data;
  // The cases above run without a data directory. This one creates it empty, the state in which
  // removing a directory can succeed.
  fs::create_directories(data.dataDir());
  EXPECT_FALSE(call("delete_database_sidecars", filenameArgs(".")).ok());
  EXPECT_TRUE(fs::is_directory(data.dataDir()));
}

}  // namespace
}  // namespace corvanta
