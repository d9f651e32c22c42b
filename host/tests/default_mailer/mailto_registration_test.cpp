/*
 * Tests how the program offers itself as handler for mailto links, and how two commands read and
 * change the user's choice. The first fixture calls writeRegistration directly, with an ini file
 * standing in for the registry and a temporary folder for the desktop entry. The second goes
 * through the command table with the XDG variables pointing into a temporary folder, so a choice
 * recorded there by a test or by xdg-mime is the one the commands see.
 */
#include "default_mailer/mailto_registration.h"
#include "lib/commands.h"
#include "platform/ini_registry.h"
#include "support/recording_app.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <thread>

namespace corvanta::default_mailer {
namespace {

using platform::IniRegistry;

class MailtoRegistration : public ::testing::Test {
 protected:
  QString path(const char* name) const {
    return QString::fromStdString((dir.path() / name).string());
  }
  testing::TempDir dir;
};

// Registers twice into the same registry and folder, so the second path must replace the first
// rather than stand beside it. The new path contains a space, which is why the quotes around it
// are part of the expected command and Exec line.
TEST_F(MailtoRegistration, WritesTheSixValuesAndFollowsAMovedExecutable) {
  IniRegistry registry(path("registry.ini"));
  std::ostringstream diagnostics;
  writeRegistration(registry, path("applications"), "/old/corvanta", diagnostics);
  writeRegistration(registry, path("applications"), "/new place/corvanta", diagnostics);
  EXPECT_EQ(diagnostics.str(), "");
  struct Row {
    const char* key;
    const char* name;
    const char* data;
  };
  const char* capabilities = "Software\\Classes\\Applications\\Corvanta.exe\\Capabilities";
  for (const Row& row : {
           Row{"Software\\Classes\\Corvanta.Mailto", "", "Corvanta Email Client"},
           Row{"Software\\Classes\\Corvanta.Mailto\\shell\\open\\command", "",
               "\"/new place/corvanta\" \"%1\""},
           Row{capabilities, "ApplicationName", "Corvanta"},
           Row{capabilities, "ApplicationDescription", "Unified email client"},
           Row{"Software\\Classes\\Applications\\Corvanta.exe\\Capabilities\\URLAssociations",
               "mailto", "Corvanta.Mailto"},
           Row{"Software\\RegisteredApplications", "Corvanta", capabilities},
       }) {
    // Reads through a second IniRegistry on the same path, so the values must have reached the
    // file and not just the memory of the object that wrote them.
    const platform::RegistryRead read =
        IniRegistry(path("registry.ini")).readText(row.key, row.name);
    EXPECT_EQ(read.outcome, platform::RegistryRead::Outcome::Value) << row.key << " " << row.name;
    EXPECT_EQ(read.text, row.data) << row.key << " " << row.name;
  }
  const std::string entry = testing::readFile(dir.path() / "applications/Corvanta.Mailto.desktop");
  EXPECT_NE(entry.find("\nExec=\"/new place/corvanta\" %u\n"), std::string::npos) << entry;
  EXPECT_NE(entry.find("\nMimeType=x-scheme-handler/mailto;\n"), std::string::npos) << entry;
  EXPECT_NE(entry.find("\nName=Corvanta Email Client\n"), std::string::npos) << entry;
}

TEST_F(MailtoRegistration, EachFailedWriteIsOneLineAndTheRestGoesOn) {
  // An ordinary file named "blocked" sits where the registry's parent folder would have to be, so
  // nothing can be created below it and each write fails.
  testing::writeFile(dir.path() / "blocked", "");
  IniRegistry registry(QString::fromStdString((dir.path() / "blocked" / "registry.ini").string()));
  std::ostringstream diagnostics;
  writeRegistration(registry, path("applications"), "/x/corvanta", diagnostics);
  std::istringstream lines(diagnostics.str());
  std::vector<std::string> all;
  for (std::string line; std::getline(lines, line);) all.push_back(line);
  // An ASSERT, because the checks below index all[0] and all[5].
  ASSERT_EQ(all.size(), 6u) << diagnostics.str();
  // rfind(prefix, 0) == 0 is a starts-with test, which leaves the system's reason after "failed: "
  // open. The first value is a key's default value with an empty name, hence the path that ends in
  // a backslash.
  EXPECT_EQ(
      all[0].rfind("[mailto-reg] write HKCU\\Software\\Classes\\Corvanta.Mailto\\ failed: ", 0), 0u)
      << all[0];
  EXPECT_EQ(all[5].rfind(
                "[mailto-reg] write HKCU\\Software\\RegisteredApplications\\Corvanta failed: ", 0),
            0u)
      << all[5];
  // The desktop entry does not depend on the registry.
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "applications/Corvanta.Mailto.desktop"));
}

class DefaultMailerCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    env.set("XDG_CONFIG_HOME", config.path().c_str());
    env.set("XDG_DATA_HOME", (config.path() / "data").c_str());
    env.set("XDG_CURRENT_DESKTOP", nullptr);
  }
  shell::Answer call(const char* command) {
    return testing::callCommand(table, app, command, "{}");
  }

  // Declared before env and so destroyed after it, because the variables set through env name
  // paths in this folder.
  testing::TempDir config;
  testing::ScopedEnv env;
  testing::RecordingApp app;
  shell::CommandTable table = commandTable();
};

TEST_F(DefaultMailerCommands, IsDefaultReadsTheUsersChoiceExactly) {
  EXPECT_EQ(call("win_is_default_mailer").value(), false);  // no choice recorded
  struct Case {
    const char* content;
    bool isDefault;
  };
  // The match is exact: the section must be the defaults, the case must agree, and the entry must
  // come first in the list. So "Corvanta.Mailto.desktop;other.desktop;" counts, while the same
  // entry behind "thunder.desktop;" does not.
  for (const Case& c : {
           Case{"[Default Applications]\nx-scheme-handler/mailto=Corvanta.Mailto.desktop\n", true},
           Case{"[Default "
                "Applications]\nx-scheme-handler/mailto=Corvanta.Mailto.desktop;other.desktop;\n",
                true},
           Case{"[Default Applications]\nx-scheme-handler/mailto=Corvanta.mailto.desktop\n", false},
           Case{"[Default "
                "Applications]\nx-scheme-handler/mailto=thunder.desktop;Corvanta.Mailto.desktop\n",
                false},
           Case{"[Added Associations]\nx-scheme-handler/mailto=Corvanta.Mailto.desktop\n", false},
       }) {
    // Each case overwrites the same file, so an answer remembered from an earlier call would fail
    // the next case with a different result.
    testing::writeFile(config.path() / "mimeapps.list", c.content);
    EXPECT_EQ(call("win_is_default_mailer").value(), c.isDefault) << c.content;
  }
}

TEST_F(DefaultMailerCommands, MakeDefaultRunsTheDesktopToolWithoutWaiting) {
  if (std::system("command -v xdg-mime >/dev/null") != 0) GTEST_SKIP() << "xdg-mime missing";
  shell::Answer answer = call("win_make_default_mailer");
  ASSERT_TRUE(answer.ok()) << answer.error();
  EXPECT_EQ(answer.value(), true);
  bool chosen = false;
  // The command answers before the tool has done its work, so the choice is polled: up to 100
  // rounds of 100 ms, about ten seconds, ending at the first round that sees it.
  for (int i = 0; i < 100 && !chosen; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    chosen = call("win_is_default_mailer").value() == true;
  }
  EXPECT_TRUE(chosen);
}

TEST_F(DefaultMailerCommands, MakeDefaultReportsAToolThatCannotStart) {
  // PATH now names just the temporary folder, which holds no programs, so the tool cannot be
  // found. The system's reason after the prefix is left open.
  env.set("PATH", config.path().c_str());
  EXPECT_EQ(call("win_make_default_mailer").error().rfind("spawn ms-settings: ", 0), 0u);
}

}  // namespace
}  // namespace corvanta::default_mailer
