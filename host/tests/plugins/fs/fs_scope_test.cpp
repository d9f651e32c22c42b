/*
 * Calls the file commands through a command table with the application's access policy installed
 * and checks which paths each may touch. A request is judged by the calling window, by the data
 * folders and secrets file names, and by the grants made so far; the answer is JSON or an error
 * text that is compared in full. The fixture lays out temporary folders and points LOCALAPPDATA,
 * APPDATA and HOME at them before a test makes its first call. Single requests are rows of kCases,
 * while tests that need several steps, such as a grant between two calls, stand on their own.
 */
#include "app_config/capabilities.h"
#include "file_read/read_grants.h"
#include "lib/commands.h"
#include "plugins/fs/path_grants.h"

#include "support/recording_app.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace corvanta {
namespace {

namespace fs = std::filesystem;
using shell::Json;
using testing::readFile;
using testing::TempDir;
using testing::writeFile;

// These are the tails of refusal texts. Answers are compared with them for equality, so a new
// wording in the commands has to be repeated here.
const char* kReadScope =
    "is outside the read scope (the data folders, or a path picked in an open dialog)";
const char* kWriteScope =
    "is outside the write scope (the secrets file, or a path chosen in a save dialog)";
const char* kFolderScope = "is outside the folder scope (the data folders)";
const char* kDangling = "leads through a symbolic link that points nowhere";

// Built on first use and shared by later calls, since a function-local static is initialised once.
// Tests share this table but not the application object, which call() makes anew each time.
const shell::CommandTable& table() {
  static const shell::CommandTable commands = [] {
    shell::CommandTable built = commandTable();
    built.setAccessPolicy(
        std::make_shared<app_config::Capabilities>(app_config::applicationCapabilities()));
    return built;
  }();
  return commands;
}

shell::Answer call(const std::string& command, const Json& args,
                   const std::string& window = "main") {
  testing::RecordingApp app;
  return testing::callCommand(table(), app, "plugin:fs|" + command, args.dump(), window);
}

std::string refusal(const std::string& command, const std::string& path, const char* why) {
  return command + ": path \"" + path + "\" " + why;
}

// A failing ASSERT leaves only this helper, so the calling test runs on with the failure recorded.
void grant(fs_access::GrantKind kind, const fs::path& path) {
  auto failure = fs_access::grant_path(kind, path, "test");
  ASSERT_FALSE(failure) << *failure;
}

// A user's machine in temporary folders: LOCALAPPDATA (the data folder is
// "Corvanta" in it), APPDATA, HOME with a Downloads folder, and a folder
// outside all of them. Grants last for the process, so each test gets fresh
// paths no other test has granted.
class FsScope : public ::testing::Test {
 public:
  FsScope() {
    env_.set("LOCALAPPDATA", local_.path().c_str());
    env_.set("APPDATA", roaming_.path().c_str());
    env_.set("HOME", home_.path().c_str());
    // No secrets file is made here. Cases that need one write it themselves, and those that put a
    // link in its place rely on the name being free, because create_symlink fails on an existing
    // entry.
    fs::create_directories(data());
    fs::create_directories(roamingData());
    fs::create_directories(downloads());
    writeFile(data() / "state.json", "{\"inside\":true}");
    fs::create_directories(data() / "sub");
    writeFile(data() / "sub" / "nested.txt", "nested");
    writeFile(home_.path() / ".bashrc", "home");
    writeFile(downloads() / "report.pdf", "download");
    writeFile(outside_.path() / "secret.txt", "outside");
  }

  // Only the parent is made canonical: fs::canonical throws for a path that does not exist, and
  // Corvanta is still absent when the constructor first asks for it.
  fs::path data() const { return fs::canonical(local_.path()) / "Corvanta"; }
  fs::path roamingData() const { return fs::canonical(roaming_.path()) / "Corvanta"; }
  fs::path home() const { return fs::canonical(home_.path()); }
  fs::path downloads() const { return home() / "Downloads"; }
  fs::path outside() const { return fs::canonical(outside_.path()); }

 protected:
  testing::ScopedEnv env_;
  TempDir local_, roaming_, home_, outside_;
};

// One request and what it must answer: the value, or a refusal naming the
// command and the path as requested.
struct ScopeCase {
  const char* name;
  const char* command;
  // A function rather than a value, because the temporary folder names are known only once the
  // fixture exists.
  std::function<Json(const FsScope&)> args;  // "path" is the path named in a refusal
  // Runs before the request and adds the files or links that this case alone needs.
  std::function<void(const FsScope&)> arrange = nullptr;
  const char* why = nullptr;  // refusal reason; none: the call succeeds
  // Compared after parsing, so spacing in the literal does not matter. It must be set whenever why
  // is null, as the test then parses it.
  const char* okJson = nullptr;
};

// GoogleTest finds this function by argument-dependent lookup and prints the case name; without it
// a failing parameter would be shown as raw bytes.
void PrintTo(const ScopeCase& c, std::ostream* out) { *out << c.name; }

Json pathArg(const fs::path& path) { return {{"path", path.string()}}; }
Json writeArg(const fs::path& path) { return {{"path", path.string()}, {"data", "x"}}; }

// The members come in the order name, command, arguments, preparation, refusal reason, expected
// JSON. Rows for a refusal end at the reason; rows for a success have null there and go on to the
// JSON.
const ScopeCase kCases[] = {
    // Reads: the data folders and all inside them, nothing else.
    {"readInsideData", "read_text_file", [](auto& t) { return pathArg(t.data() / "state.json"); },
     nullptr, nullptr, R"("{\"inside\":true}")"},
    {"readNestedInsideData", "read_text_file",
     [](auto& t) { return pathArg(t.data() / "sub" / "nested.txt"); }, nullptr, nullptr,
     R"("nested")"},
    {"readRoamingSecrets", "read_text_file",
     [](auto& t) { return pathArg(t.roamingData() / "secrets-fallback.json"); },
     [](auto& t) { writeFile(t.roamingData() / "secrets-fallback.json", "{}"); }, nullptr,
     R"("{}")"},
    {"readHome", "read_text_file", [](auto& t) { return pathArg(t.home() / ".bashrc"); }, nullptr,
     kReadScope},
    {"readDownloads", "read_file", [](auto& t) { return pathArg(t.downloads() / "report.pdf"); },
     nullptr, kReadScope},
    {"readOutside", "read_text_file", [](auto& t) { return pathArg(t.outside() / "secret.txt"); },
     nullptr, kReadScope},
    {"readDotDotOut", "read_text_file",
     [](auto& t) {
       // The first step up leaves Corvanta and the second leaves the LOCALAPPDATA folder. The name
       // of the outside folder then leads down to secret.txt when both temporary folders share a
       // parent, so a textual check for the data folder at the front would be fooled.
       return pathArg(t.data() / ".." / ".." / t.outside().filename() / "secret.txt");
     },
     nullptr, kReadScope},
    {"readSymlinkOut", "read_text_file", [](auto& t) { return pathArg(t.data() / "link.txt"); },
     [](auto& t) { fs::create_symlink(t.outside() / "secret.txt", t.data() / "link.txt"); },
     kReadScope},
    {"readThroughFolderLinkOut", "read_text_file",
     [](auto& t) { return pathArg(t.data() / "away" / "secret.txt"); },
     [](auto& t) { fs::create_directory_symlink(t.outside(), t.data() / "away"); }, kReadScope},
    {"readSiblingWithDataPrefix", "read_text_file",
     [](auto& t) { return pathArg(t.data().string() + "X/state.json"); },
     [](auto& t) {
       // The folder CorvantaX begins with the same characters as the data folder. Comparing paths
       // as plain strings would take state.json in it for a file inside, so the comparison has to
       // respect whole path components.
       fs::create_directories(t.data().string() + "X");
       writeFile(t.data().string() + "X/state.json", "{}");
     },
     kReadScope},
    {"existsOutsideIsRefusedNotFalse", "exists",
     [](auto& t) { return pathArg(t.outside() / "secret.txt"); }, nullptr, kReadScope},
    {"existsMissingInsideIsFalse", "exists", [](auto& t) { return pathArg(t.data() / "nope"); },
     nullptr, nullptr, "false"},
    {"readDirOfData", "read_dir", [](auto& t) { return pathArg(t.data()); }, nullptr, nullptr,
     R"([{"name":"state.json","isDirectory":false,"isFile":true,"isSymlink":false},
         {"name":"sub","isDirectory":true,"isFile":false,"isSymlink":false}])"},
    {"readDirOfHome", "read_dir", [](auto& t) { return pathArg(t.home()); }, nullptr, kReadScope},

    // Writes: only the secrets file of each data folder (or a saved path).
    {"writeSecrets", "write_text_file",
     [](auto& t) { return writeArg(t.data() / "secrets-fallback.json"); }, nullptr, nullptr,
     "null"},
    {"writeRoamingSecrets", "write_text_file",
     [](auto& t) { return writeArg(t.roamingData() / "secrets-fallback.json"); }, nullptr, nullptr,
     "null"},
    {"writeSecretsSpelledWithDotDot", "write_text_file",
     [](auto& t) { return writeArg(t.data() / "sub" / ".." / "secrets-fallback.json"); }, nullptr,
     nullptr, "null"},
    {"writeOtherDataFile", "write_text_file",
     [](auto& t) { return writeArg(t.data() / "state.json"); }, nullptr, kWriteScope},
    {"writeSecretsNameInSubfolder", "write_text_file",
     [](auto& t) { return writeArg(t.data() / "sub" / "secrets-fallback.json"); }, nullptr,
     kWriteScope},
    {"writeHome", "write_text_file", [](auto& t) { return writeArg(t.home() / ".bashrc"); },
     nullptr, kWriteScope},
    {"writeDownloads", "write_file",
     [](auto& t) {
       // write_file takes its data as an array of byte values, whereas write_text_file takes a
       // string.
       return Json{{"path", (t.downloads() / "new.pdf").string()}, {"data", {1, 2}}};
     },
     nullptr, kWriteScope},
    {"writeDotDotOut", "write_text_file",
     [](auto& t) { return writeArg(t.data() / ".." / "secrets-fallback.json"); }, nullptr,
     kWriteScope},
    {"writeSecretsThatLinksOut", "write_text_file",
     [](auto& t) { return writeArg(t.data() / "secrets-fallback.json"); },
     [](auto& t) { fs::create_symlink(t.home() / ".bashrc", t.data() / "secrets-fallback.json"); },
     kWriteScope},
    {"writeSecretsThatIsADanglingLink", "write_text_file",
     [](auto& t) { return writeArg(t.data() / "secrets-fallback.json"); },
     [](auto& t) {
       // The link's target does not exist, so there is no final location to compare with the
       // scope, and the refusal gives a reason of its own. Following the link when writing would
       // create planted.txt in the outside folder.
       fs::create_symlink(t.outside() / "planted.txt", t.data() / "secrets-fallback.json");
     },
     kDangling},
    {"copyIntoData", "copy_file",
     [](auto& t) {
       // The command works from fromPath and toPath. The extra path entry is there for the test
       // body, which builds the expected refusal from args["path"]; it holds the destination
       // because that is the side refused here.
       return Json{{"fromPath", (t.data() / "state.json").string()},
                   {"toPath", (t.data() / "copy.json").string()},
                   {"path", (t.data() / "copy.json").string()}};
     },
     nullptr, kWriteScope},

    // Folders: only the data folders themselves.
    {"mkdirData", "mkdir",
     [](auto& t) {
       // The data folder already exists at this point, and with recursive set that counts as
       // success.
       return Json{{"path", t.data().string()}, {"recursive", true}};
     },
     nullptr, nullptr, "null"},
    {"mkdirInsideData", "mkdir",
     [](auto& t) {
       // Being inside the data folder is enough for reading but not for creating a folder, even
       // with recursive set.
       return Json{{"path", (t.data() / "new").string()}, {"recursive", true}};
     },
     nullptr, kFolderScope},
    {"mkdirHome", "mkdir", [](auto& t) { return pathArg(t.home() / "new"); }, nullptr,
     kFolderScope},
};

// Combines the fixture with a parameter, so each row gets its own set of temporary folders and
// cannot see files or links prepared for another.
class FsScopeCase : public FsScope, public ::testing::WithParamInterface<ScopeCase> {};

TEST_P(FsScopeCase, AnswersAsTheScopeSays) {
  const ScopeCase& c = GetParam();
  if (c.arrange) c.arrange(*this);
  const Json args = c.args(*this);
  shell::Answer answer = call(c.command, args);
  if (c.why) {
    ASSERT_FALSE(answer.ok()) << answer.value();
    EXPECT_EQ(answer.error(), refusal(c.command, args["path"], c.why));
  } else {
    ASSERT_TRUE(answer.ok()) << answer.error();
    EXPECT_EQ(answer.value(), Json::parse(c.okJson));
  }
}

INSTANTIATE_TEST_SUITE_P(Paths, FsScopeCase, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Six commands times three paths make 18 calls. Data is passed to the reading commands too, where
// it changes nothing about the refusal, and the text differs from the scope reasons because a
// relative path is turned down for its form.
TEST_F(FsScope, RelativeAndEmptyPathsAreRefusedByEveryCommand) {
  for (const char* command :
       {"exists", "read_file", "read_text_file", "read_dir", "mkdir", "write_text_file"})
    for (const char* path : {"Corvanta/secrets-fallback.json", "../secrets-fallback.json", ""})
      EXPECT_EQ(call(command, {{"path", path}, {"data", "x"}}).error(),
                std::string(command) + ": refusing relative path \"" + path + "\"")
          << command << " " << path;
}

TEST_F(FsScope, TheSecretsFileRoundTripsAndIsReplacedWhole) {
  const fs::path secrets = data() / "secrets-fallback.json";
  writeFile(secrets, std::string(4096, 'o'));  // longer than what replaces it
  // The accented letters take two bytes each in UTF-8, so both the file and the answer show
  // whether the text survives encoding unchanged.
  const std::string text = "{\"v\":1,\"e\":{\"k\":\"ünï\"}}";
  ASSERT_TRUE(call("write_text_file", {{"path", secrets.string()}, {"data", text}}).ok());
  EXPECT_EQ(readFile(secrets), text);
  EXPECT_EQ(call("read_text_file", pathArg(secrets)).value(), text);
  // Nothing is left beside it: the temporary file was renamed over it.
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(data()))
    names.push_back(entry.path().filename().string());
  // Directory iteration has no specified order, so the names are sorted before they are compared
  // with the list.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"secrets-fallback.json", "state.json", "sub"}));
  // Even an older file that others could read comes back as the user's alone.
  EXPECT_EQ(fs::status(secrets).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(FsScope, WritingTheSecretsFileIsAMainWindowCommand) {
  const fs::path secrets = data() / "secrets-fallback.json";
  writeFile(secrets, "{}");
  EXPECT_EQ(call("write_text_file", writeArg(secrets), "calendar").error(),
            "command plugin:fs|write_text_file not allowed in the window \"calendar\"");
  // The unchanged content shows that the refusal came before the file was touched.
  EXPECT_EQ(readFile(secrets), "{}");
  // The same window may read the file, so the refusal above concerns the command and not the path.
  EXPECT_EQ(call("read_text_file", pathArg(secrets), "calendar").value(), "{}");
}

TEST_F(FsScope, ASaveGrantsExactlyItsPathForWritingAndNothingForReading) {
  const fs::path chosen = downloads() / "invoice.pdf";
  // The explicit length is needed because the fifth byte is zero, which would end a C string. Four
  // letters plus three escaped bytes make 7.
  const std::string bytes("%PDF\x00\xff\x80", 7);
  auto asJson = [](const std::string& text) {
    Json list = Json::array();
    // Where char is signed, \xff would otherwise enter the array as -1 instead of 255.
    for (char c : text) list.push_back(static_cast<unsigned char>(c));
    return list;
  };
  EXPECT_EQ(call("write_file", {{"path", chosen.string()}, {"data", asJson(bytes)}}).error(),
            refusal("write_file", chosen.string(), kWriteScope));
  // A refused write must not leave an empty file behind either.
  EXPECT_FALSE(fs::exists(chosen));

  grant(fs_access::GrantKind::SavedForWrite, chosen);
  ASSERT_TRUE(call("write_file", {{"path", chosen.string()}, {"data", asJson(bytes)}}).ok());
  EXPECT_EQ(readFile(chosen), bytes);

  // The grant covers one exact path: a longer name, a sibling, a path below the file and the
  // folder that holds it are each refused.
  for (const fs::path& other : {downloads() / "invoice.pdf.exe", downloads() / "other.pdf",
                                downloads() / "invoice.pdf" / "x", downloads()})
    EXPECT_EQ(call("write_text_file", writeArg(other)).error(),
              refusal("write_text_file", other.string(), kWriteScope));
  EXPECT_EQ(call("read_file", pathArg(chosen)).error(),
            refusal("read_file", chosen.string(), kReadScope));
}

TEST_F(FsScope, ASaveGrantDoesNotFollowTheNameIfItBecomesALinkOut) {
  const fs::path chosen = downloads() / "notes.txt";
  grant(fs_access::GrantKind::SavedForWrite, chosen);
  // The link appears after the grant, when the granted name did not yet exist. The decision
  // therefore has to rest on where the path leads at the time of the write, or .bashrc would be
  // overwritten.
  fs::create_symlink(home() / ".bashrc", chosen);
  EXPECT_EQ(call("write_text_file", writeArg(chosen)).error(),
            refusal("write_text_file", chosen.string(), kWriteScope));
  EXPECT_EQ(readFile(home() / ".bashrc"), "home");
}

TEST_F(FsScope, CopyGoesFromAStoredPickedOrDroppedFileToTheSavedPathOnly) {
  const fs::path picked = outside() / "picked.bin";
  const fs::path dropped = outside() / "dropped.bin";
  writeFile(picked, "picked");
  writeFile(dropped, "dropped");
  grant(fs_access::GrantKind::PickedForRead, picked);
  // Goes through a different entry point than the picked file above. Like grant_path it returns
  // something that is false on success.
  ASSERT_FALSE(grant_native_file_path_for_read(dropped));
  const fs::path target = downloads() / "copy.bin";
  grant(fs_access::GrantKind::SavedForWrite, target);

  // All three sources go to the same target, each replacing the one before. The first text has 15
  // characters and the second 6, so leftovers of a longer copy would make the comparison fail.
  for (const auto& [from, contents] :
       {std::pair{data() / "state.json", std::string("{\"inside\":true}")},
        std::pair{picked, std::string("picked")}, std::pair{dropped, std::string("dropped")}}) {
    ASSERT_TRUE(call("copy_file", {{"fromPath", from.string()}, {"toPath", target.string()}}).ok())
        << from;
    EXPECT_EQ(readFile(target), contents);
  }
  // The target is still granted here, so the source alone causes the refusal, and the text names
  // the source path.
  EXPECT_EQ(call("copy_file",
                 {{"fromPath", (outside() / "secret.txt").string()}, {"toPath", target.string()}})
                .error(),
            refusal("copy_file", (outside() / "secret.txt").string(), kReadScope));
}

TEST_F(FsScope, APickedFileIsReadableButADroppedOneOnlyThroughTheUnscopedReads) {
  const fs::path picked = outside() / "attach.txt";
  const fs::path dropped = outside() / "dragged.txt";
  writeFile(picked, "picked");
  writeFile(dropped, "dropped");
  grant(fs_access::GrantKind::PickedForRead, picked);
  ASSERT_FALSE(grant_native_file_path_for_read(dropped));

  EXPECT_EQ(call("read_text_file", pathArg(picked)).value(), "picked");
  EXPECT_EQ(call("exists", pathArg(picked)).value(), true);
  // The grant for a dropped file lets copy_file use it as a source, as the test above shows, but
  // it does not open the file to this command.
  EXPECT_EQ(call("read_text_file", pathArg(dropped)).error(),
            refusal("read_text_file", dropped.string(), kReadScope));
  EXPECT_EQ(call("write_text_file", writeArg(picked)).error(),
            refusal("write_text_file", picked.string(), kWriteScope));
  EXPECT_EQ(call("read_text_file", pathArg(outside() / "secret.txt")).error(),
            refusal("read_text_file", (outside() / "secret.txt").string(), kReadScope));
}

TEST_F(FsScope, MkdirCreatesTheMissingDataFolderWithItsParents) {
  // Changed after the fixture has set it, and possibly after the shared table was built by another
  // test. The commands must therefore look up the data folder when they are called and not keep an
  // earlier answer.
  env_.set("LOCALAPPDATA", (outside() / "fresh" / "Local").c_str());
  const fs::path folder = outside() / "fresh" / "Local" / "Corvanta";
  // The path is within the folder scope, so the failure comes from the system: the parents fresh
  // and Local are missing and recursive was not given.
  EXPECT_EQ(call("mkdir", pathArg(folder)).error(),
            "mkdir: \"" + folder.string() + "\": No such file or directory");
  ASSERT_TRUE(call("mkdir", {{"path", folder.string()}, {"recursive", true}}).ok());
  EXPECT_TRUE(fs::is_directory(folder));
  // Repeating the call is harmless with recursive, whereas the plain form below reports that the
  // folder exists.
  EXPECT_TRUE(call("mkdir", {{"path", folder.string()}, {"recursive", true}}).ok());
  EXPECT_EQ(call("mkdir", pathArg(folder)).error(),
            "mkdir: \"" + folder.string() + "\": File exists");
}

TEST_F(FsScope, ReadsStopAtTheReadLimit) {
  const fs::path huge = data() / "huge.bin";
  writeFile(huge, "");
  // The size is 26214401 bytes, one more than the limit of 26214400 named in the error.
  fs::resize_file(huge, 25 * 1024 * 1024 + 1);  // sparse: costs no disk
  EXPECT_EQ(call("read_file", pathArg(huge)).error(),
            "read_file: \"" + huge.string() +
                "\": file is larger than the 25 MiB (26214400 bytes) read limit");
}

TEST_F(FsScope, AMissingFileInsideAnswersTheSystemError) {
  // Because the path lies inside the read scope, the caller gets the system's own reason and not a
  // scope refusal.
  const fs::path missing = data() / "missing.json";
  EXPECT_EQ(call("read_text_file", pathArg(missing)).error(),
            "read_text_file: \"" + missing.string() + "\": No such file or directory");
}

}  // namespace
}  // namespace corvanta
