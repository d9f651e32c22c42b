/*
 * Checks how the JSON arguments of the notification commands become C++ records, and the exact
 * error text when they do not. The reader cases call ArgumentReader directly and compare fields
 * or, through readError, the message; the last case goes through the command table to see the text
 * a caller gets. Both records can be given as an object with snake_case keys or as an array in
 * field order.
 */
#include "notify/notification_inputs.h"
#include "lib/commands.h"
#include "support/recording_app.h"

#include <gtest/gtest.h>

namespace corvanta::notify {
namespace {

using shell::Json;

// Turns a failed read into its message, so a case can compare one string. A read that succeeds
// gives an empty string and so fails a case that expects an error.
template <typename T>
std::string readError(const Json& value) {
  try {
    shell::ArgumentReader<T>::read(value, {});
  } catch (const shell::ArgumentTypeError& error) {
    return error.what();
  }
  return "";
}

TEST(NotifyEmailInputReader, ReadsTheObjectAndTheArrayForm) {
  const auto fromObject = shell::ArgumentReader<NotifyEmailInput>::read(
      Json{{"title", "Ann"}, {"body", "Lunch?"}, {"avatar_path", "/a.png"}, {"extra", 1}}, {});
  EXPECT_EQ(fromObject.title, "Ann");
  EXPECT_EQ(fromObject.body, "Lunch?");
  EXPECT_EQ(fromObject.avatarPath, "/a.png");
  EXPECT_FALSE(fromObject.threadId);

  // Position decides the field here: index 2 fills threadId, 3 emailId, 4 data and 5 avatarPath,
  // and null leaves an optional field empty.
  const auto fromArray = shell::ArgumentReader<NotifyEmailInput>::read(
      Json::array({"Ann", "Lunch?", "t1", nullptr, Json{{"k", 1}}, nullptr}), {});
  EXPECT_EQ(fromArray.threadId, "t1");
  EXPECT_FALSE(fromArray.emailId);
  EXPECT_EQ(fromArray.data, (Json{{"k", 1}}));
  EXPECT_FALSE(fromArray.avatarPath);
}

TEST(NotifyEmailInputReader, RefusesWhatIsNotTheRecord) {
  struct Case {
    Json value;
    std::string error;
  };
  const std::vector<Case> cases{
      {"text", "invalid type: string \"text\", expected struct NotifyEmailInput"},
      {Json::array({"a", "b"}),
       "invalid length 2, expected struct NotifyEmailInput with 6 elements"},
      {Json{{"body", "b"}}, "missing field `title`"},
      {Json{{"title", "t"}, {"body", 5}}, "invalid type: integer `5`, expected a string"},
      {Json{{"title", "t"}, {"body", "b"}, {"avatar_path", true}},
       "invalid type: boolean `true`, expected a string"},
  };
  for (const Case& c : cases) EXPECT_EQ(readError<NotifyEmailInput>(c.value), c.error) << c.value;
}

TEST(NotifyCalendarInputReader, NeedsTheEventThreadAndCritical) {
  const auto input = shell::ArgumentReader<NotifyCalendarInput>::read(
      Json::array({"Stand-up", "in 5 min", "k", nullptr, true}), {});
  EXPECT_EQ(input.eventThread, "k");
  EXPECT_TRUE(input.critical);
  EXPECT_EQ(
      readError<NotifyCalendarInput>(Json{{"title", "t"}, {"body", "b"}, {"event_thread", "k"}}),
      "missing field `critical`");
  EXPECT_EQ(readError<NotifyCalendarInput>(Json::array({"t", "b", "k", nullptr, true, 1})),
            "invalid length 6, expected struct NotifyCalendarInput with 5 elements");
  EXPECT_EQ(readError<NotifyCalendarInput>(42),
            "invalid type: integer `42`, expected struct NotifyCalendarInput");
}

TEST(NotifyCommands, ArgumentErrorsNameTheCommand) {
  testing::RecordingApp app;
  // The array is refused for its length of 1 before the type of its entry matters.
  EXPECT_EQ(testing::callCommand(commandTable(), app, "notify_email", R"({"input":[1]})").error(),
            "invalid args `input` for command `notify_email`: invalid length 1, expected struct "
            "NotifyEmailInput with 6 elements");
}

}  // namespace
}  // namespace corvanta::notify
