/*
 * Runs an optional start-up step through its wrapper and checks the boolean result together with
 * the exact text left on standard error. The step can fail by returning a message or by throwing,
 * and both must come back as false instead of escaping to the caller.
 */
#include "lib/optional_part.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace corvanta {
namespace {

struct PartCase {
  const char* name;
  std::function<std::optional<std::string>()> build;
  bool up;
  const char* line;  // what standard error shows; empty for nothing
};

class OptionalPart : public ::testing::TestWithParam<PartCase> {};

TEST_P(OptionalPart, ReportsWithItsTagAndNeverStopsStartUp) {
  ::testing::internal::CaptureStderr();
  // Capturing has begun above, so the output of this call is held until GetCapturedStderr ends the
  // capture and returns it.
  const bool up = run_optional_part("calendar_tray", "calendar tray", GetParam().build);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), GetParam().line);
  EXPECT_EQ(up, GetParam().up);
}

// An empty optional means success. The thrown 42 is no std::exception and has no message to show,
// hence "unknown panic".
INSTANTIATE_TEST_SUITE_P(
    Outcomes, OptionalPart,
    ::testing::Values(
        PartCase{"Built", [] { return std::optional<std::string>(); }, true, ""},
        PartCase{"Error", [] { return std::optional<std::string>("no status notifier host"); },
                 false,
                 "[calendar_tray] build returned err (continuing without calendar tray): no "
                 "status notifier host\n"},
        PartCase{"Fault",
                 []() -> std::optional<std::string> { throw std::runtime_error("font missing"); },
                 false,
                 "[calendar_tray] init panicked (continuing without calendar tray): font "
                 "missing\n"},
        PartCase{"UnknownFault", []() -> std::optional<std::string> { throw 42; }, false,
                 "[calendar_tray] init panicked (continuing without calendar tray): unknown "
                 "panic\n"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace corvanta
