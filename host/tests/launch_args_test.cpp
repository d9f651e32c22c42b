/*
 * Runs command lines through route_launch_args and checks which events it emits, in which order,
 * and whether it asks for the window to be raised. Each table row becomes one test, with a
 * recording app collecting the events and a callback noting the raise. The rows also pin down near
 * misses, such as schemes in capitals and options with extra letters, which must be ignored.
 */
#include "lib/launch_args.h"

#include "support/recording_app.h"

#include <gtest/gtest.h>

namespace corvanta {
namespace {

struct RouteCase {
  const char* name;
  QStringList arguments;
  std::vector<std::pair<std::string, std::string>> events;  // name, payload as JSON text
  bool raised;
};

class RouteLaunchArgs : public ::testing::TestWithParam<RouteCase> {};

TEST_P(RouteLaunchArgs, EmitsTheEventsInArgumentOrderAndRaisesUnlessAutostart) {
  testing::RecordingApp app;
  bool raised = false;
  route_launch_args(app, GetParam().arguments, [&] { raised = true; });
  std::vector<std::pair<std::string, std::string>> seen;
  for (const auto& event : app.events) {
    // Launch events are addressed to all targets, not to a particular window.
    EXPECT_EQ(event.target, "*");
    // The payload is compared as compact JSON text, so the table's strings must have no spaces
    // after colons. An event without a payload appears as `null`.
    seen.emplace_back(event.name, event.payload.dump());
  }
  EXPECT_EQ(seen, GetParam().events);
  EXPECT_EQ(raised, GetParam().raised);
}

// Stands first in each row, as the program path does in a real argument list, and must not produce
// an event itself.
const char* kExe = "/opt/corvanta/corvanta";

INSTANTIATE_TEST_SUITE_P(
    Arguments, RouteLaunchArgs,
    ::testing::Values(
        RouteCase{"nothing", {kExe}, {}, true},
        RouteCase{"mailto",
                  {kExe, "mailto:a@b.c"},
                  {{"dbus-open-url", R"({"url":"mailto:a@b.c"})"}},
                  true},
        RouteCase{"deep links",
                  {kExe, "corvanta://open?x=1", "com.corvanta://oauth-complete"},
                  {{"dbus-open-url", R"({"url":"corvanta://open?x=1"})"},
                   {"dbus-open-url", R"({"url":"com.corvanta://oauth-complete"})"}},
                  true},
        RouteCase{"scheme in capitals", {kExe, "CORVANTA://open", "Mailto:a@b.c"}, {}, true},
        RouteCase{"compose", {kExe, "--compose"}, {{"tray-compose", "null"}}, true},
        RouteCase{"compose with autostart",
                  {kExe, "--autostart", "--compose"},
                  {{"tray-compose", "null"}},
                  false},
        RouteCase{
            "event", {kExe, "--event=evt-42"}, {{"open-event", R"({"eventId":"evt-42"})"}}, true},
        RouteCase{
            "empty event id", {kExe, "--event="}, {{"open-event", R"({"eventId":""})"}}, true},
        RouteCase{"words with more appended",
                  {kExe, "--compose2", "--autostartx", "--Compose"},
                  {},
                  true},
        RouteCase{"order kept",
                  {kExe, "--event=e1", "mailto:x@y", "--compose"},
                  {{"open-event", R"({"eventId":"e1"})"},
                   {"dbus-open-url", R"({"url":"mailto:x@y"})"},
                   {"tray-compose", "null"}},
                  true}),
    [](const ::testing::TestParamInfo<RouteCase>& info) {
      // Test names may not contain spaces, so "deep links" becomes `deep_links`. Two labels that
      // differ only in punctuation would collide after this step.
      std::string name = info.param.name;
      // The cast is needed because isalnum is undefined for negative char values.
      for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
      return name;
    });

}  // namespace
}  // namespace corvanta
