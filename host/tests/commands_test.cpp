/*
 * Calls two commands by name through the application's command table, with a recording app as the
 * host, and checks their answers and their effect on that app.
 */
#include "lib/commands.h"

#include "support/recording_app.h"

#include <gtest/gtest.h>

namespace corvanta {
namespace {

using testing::callCommand;
using testing::RecordingApp;

TEST(CancelNotification, AcceptsAnyEmailIdAndAnswersNull) {
  RecordingApp app;
  const auto table = commandTable();
  // An empty id is accepted like any other; what the command refuses is a missing key, as the next
  // test shows.
  for (const char* args : {R"({"emailId":"m-1"})", R"({"emailId":""})"}) {
    shell::Answer answer = callCommand(table, app, "cancel_notification", args);
    ASSERT_TRUE(answer.ok()) << answer.error();
    EXPECT_TRUE(answer.value().is_null());
  }
  EXPECT_TRUE(app.events.empty());
}

TEST(CancelNotification, RequiresTheEmailId) {
  RecordingApp app;
  EXPECT_EQ(callCommand(commandTable(), app, "cancel_notification", "{}").error(),
            "invalid args `emailId` for command `cancel_notification`: command "
            "cancel_notification missing required key emailId");
}

TEST(MenubarQuit, AsksTheApplicationToExitWithCodeZero) {
  RecordingApp app;
  shell::Answer answer = callCommand(commandTable(), app, "menubar_quit", "{}");
  // The command still answers normally: it asks the app to exit and does not end the process
  // itself.
  ASSERT_TRUE(answer.ok());
  EXPECT_TRUE(answer.value().is_null());
  EXPECT_EQ(app.exitCode, 0);
}

}  // namespace
}  // namespace corvanta
