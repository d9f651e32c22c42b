#include "autostart/login_start.h"
#include "lib/commands.h"
#include "platform/ini_registry.h"
#include "support/recording_app.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace corvanta::autostart {
namespace {

class LoginStartTest : public ::testing::Test {
 protected:
  QString path(const char* name) const {
    return QString::fromStdString((dir.path() / name).string());
  }
  testing::TempDir dir;
  platform::IniRegistry registry{path("registry.ini")};
  LoginStart loginStart{registry, path("autostart/com.corvanta.desktop")};
};

TEST_F(LoginStartTest, EnabledFollowsTheRunValue) {
  struct Case {
    std::optional<std::string> value;
    bool enabled;
  };
  for (const Case& c : {Case{std::nullopt, false}, Case{" ", false}, Case{"\t\u3000", false},
                        Case{"\"/elsewhere/other.exe\" --autostart", true}, Case{"x", true}}) {
    if (c.value)
      ASSERT_FALSE(registry.writeText(kRunKey, kRunValue, *c.value));
    else
      ASSERT_FALSE(registry.deleteValue(kRunKey, kRunValue));
    auto enabled = loginStart.enabled();
    ASSERT_TRUE(std::holds_alternative<bool>(enabled));
    EXPECT_EQ(std::get<bool>(enabled), c.enabled) << c.value.value_or("(none)");
  }
}

TEST_F(LoginStartTest, EnablingWritesTheRunValueAndTheAutostartEntry) {
  ASSERT_FALSE(loginStart.enable("/opt/Corvanta $1/corvanta"));
  EXPECT_EQ(registry.readText(kRunKey, kRunValue).text,
            "\"/opt/Corvanta $1/corvanta\" --autostart");
  const std::string entry = testing::readFile(dir.path() / "autostart/com.corvanta.desktop");
  EXPECT_NE(entry.find("\nExec=\"/opt/Corvanta \\$1/corvanta\" --autostart\n"), std::string::npos)
      << entry;
  EXPECT_EQ(entry.rfind("[Desktop Entry]\nType=Application\n", 0), 0u);
  EXPECT_EQ(std::get<bool>(loginStart.enabled()), true);

  ASSERT_FALSE(loginStart.disable());
  EXPECT_EQ(std::get<bool>(loginStart.enabled()), false);
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "autostart/com.corvanta.desktop"));
  EXPECT_FALSE(loginStart.disable());  // already absent
}

TEST_F(LoginStartTest, AFailedEnableLeavesStartAtLoginOff) {
  // A file where the entry's folder goes: the entry cannot be written.
  std::filesystem::create_directories(dir.path());
  testing::writeFile(dir.path() / "autostart", "not a folder");
  EXPECT_TRUE(loginStart.enable("/opt/corvanta/corvanta"));
  EXPECT_EQ(std::get<bool>(loginStart.enabled()), false);
  EXPECT_EQ(registry.readText(kRunKey, kRunValue).outcome,
            platform::RegistryRead::Outcome::Missing);
}

TEST(AutostartCommands, RoundTripTheRunningExecutable) {
  testing::TempDir config;
  testing::ScopedEnv env;
  env.set("XDG_CONFIG_HOME", config.path().c_str());
  testing::RecordingApp app;
  const auto table = commandTable();
  auto call = [&](const char* command, const char* args) {
    return testing::callCommand(table, app, command, args);
  };
  EXPECT_EQ(call("win_autostart_is_enabled", "{}").value(), false);
  shell::Answer set = call("win_autostart_set_enabled", R"({"enabled":true})");
  ASSERT_TRUE(set.ok()) << set.error();
  EXPECT_TRUE(set.value().is_null());
  EXPECT_EQ(call("win_autostart_is_enabled", "{}").value(), true);
  const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  platform::IniRegistry registry(platform::userRegistryFile());
  EXPECT_EQ(registry.readText(kRunKey, kRunValue).text, "\"" + self + "\" --autostart");
  EXPECT_TRUE(std::filesystem::exists(config.path() / "autostart/com.corvanta.desktop"));
  ASSERT_TRUE(call("win_autostart_set_enabled", R"({"enabled":false})").ok());
  EXPECT_EQ(call("win_autostart_is_enabled", "{}").value(), false);
  EXPECT_EQ(call("win_autostart_set_enabled", "{}").error(),
            "invalid args `enabled` for command `win_autostart_set_enabled`: command "
            "win_autostart_set_enabled missing required key enabled");
}

}  // namespace
}  // namespace corvanta::autostart
