/*
 * Checks which window may call which command, and that the command table enforces it. The grant
 * cases ask applicationCapabilities() directly by window label and command name. The last test
 * installs the same capabilities as the access policy of a small table and calls through it, so it
 * also covers the error text and the moment of refusal.
 */
#include "app_config/capabilities.h"

#include "shell/dispatcher.h"
#include "support/recording_app.h"

#include <gtest/gtest.h>

namespace corvanta::app_config {
namespace {

struct GrantCase {
  const char* window;
  const char* command;
  bool allowed;
};

class WindowGrants : public ::testing::TestWithParam<GrantCase> {};

// The window and command are streamed into the message because the generated test names carry only
// an index.
TEST_P(WindowGrants, FollowTheConfiguredCapabilities) {
  const GrantCase& c = GetParam();
  EXPECT_EQ(applicationCapabilities().allows(c.window, c.command), c.allowed)
      << c.window << " " << c.command;
}

// Many rows come in pairs that ask the same command for both pages, so a grant given to the wrong
// page fails as well as a missing one. Reading files is open to both, for example, while writing
// is open to "main" alone. The trailing space in one command name is part of the case and must
// stay.
INSTANTIATE_TEST_SUITE_P(
    Table, WindowGrants,
    ::testing::Values(GrantCase{"main", "plugin:http|fetch", true},
                      GrantCase{"calendar", "plugin:http|fetch", false},
                      GrantCase{"calendar", "plugin:window|hide", true},
                      GrantCase{"main", "plugin:window|hide", false},
                      GrantCase{"main", "plugin:window|minimize", true},
                      GrantCase{"calendar", "plugin:window|minimize", false},
                      GrantCase{"main", "plugin:fs|read_text_file", true},
                      GrantCase{"calendar", "plugin:fs|read_text_file", true},
                      GrantCase{"main", "plugin:fs|write_text_file", true},
                      GrantCase{"calendar", "plugin:fs|write_text_file", false},
                      GrantCase{"calendar", "plugin:deep-link|get_current", true},
                      GrantCase{"main", "plugin:fs|remove", false},
                      GrantCase{"main", "plugin:shell|execute", false},
                      GrantCase{"main", "plugin:http|fetch_send ", false},
                      // The pages' own host commands are always theirs...
                      GrantCase{"main", "keychain_get", true},
                      GrantCase{"calendar", "db_query", true},
                      // ...and no other window may call anything.
                      GrantCase{"oauth-popup", "keychain_get", false},
                      GrantCase{"proton-captcha-popup", "plugin:dialog|open", false}));

TEST(AccessPolicy, ARefusedCallNeverRunsItsBody) {
  shell::CommandTable table;
  int ran = 0;
  // The body counts its runs, which tells a refusal made before it from an error that came after
  // it had run.
  table.add("plugin:http|fetch", shell::Mode::Sync, shell::params<>(), [&](shell::CommandContext&) {
    ++ran;
    return shell::Answer::success();
  });
  // The policy is installed after the command was added and still governs it, so access is decided
  // at call time.
  table.setAccessPolicy(std::make_shared<Capabilities>(applicationCapabilities()));
  testing::RecordingApp app;
  EXPECT_EQ(testing::callCommand(table, app, "plugin:http|fetch", "{}", "calendar").error(),
            "command plugin:http|fetch not allowed in the window \"calendar\"");
  EXPECT_EQ(ran, 0);
  // The same call from another window succeeds, so the refusal above was due to the label and not
  // to the arguments.
  EXPECT_TRUE(testing::callCommand(table, app, "plugin:http|fetch", "{}", "main").ok());
  EXPECT_EQ(ran, 1);
  // Unknown commands still read as unknown, whoever calls.
  EXPECT_EQ(testing::callCommand(table, app, "plugin:nope|x", "{}", "calendar").error(),
            "Command plugin:nope|x not found");
}

}  // namespace
}  // namespace corvanta::app_config
