#include "calendar_tray/popover_placement.h"

#include <gtest/gtest.h>

#include <climits>

namespace corvanta::calendar_tray {
namespace {

constexpr WorkArea kFullHd{0, 0, 1920, 1040};  // taskbar along the bottom
constexpr Size kPopover{324, 848};

struct PlacementCase {
  const char* name;
  PlacementInput input;
  std::optional<Point> expected;
};

class PopoverPosition : public ::testing::TestWithParam<PlacementCase> {};

TEST_P(PopoverPosition, PlacesTheOuterTopLeftCorner) {
  const std::optional<Point> at = popover_position(GetParam().input);
  ASSERT_EQ(at.has_value(), GetParam().expected.has_value());
  if (!at) return;
  EXPECT_EQ(at->x, GetParam().expected->x);
  EXPECT_EQ(at->y, GetParam().expected->y);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PopoverPosition,
    ::testing::Values(
        // Above and to the left of a cursor at the bottom-right taskbar.
        PlacementCase{"BottomRight", {kPopover, Point{1900, 1030}, kFullHd, {}}, Point{1568, 174}},
        // In the top-left corner it flips below and to the right.
        PlacementCase{"TopLeft", {kPopover, Point{10, 10}, kFullHd, {}}, Point{18, 18}},
        // Flipped below, but the work area ends first: kept inside.
        PlacementCase{"FlipThenClamp", {kPopover, Point{400, 300}, kFullHd, {}}, Point{68, 192}},
        // A work area smaller than the popover: pinned to its left and top.
        PlacementCase{
            "TinyWorkArea", {kPopover, Point{50, 50}, WorkArea{0, 0, 200, 300}, {}}, Point{0, 0}},
        // A second monitor to the right, with its own origin.
        PlacementCase{"OffsetMonitor",
                      {kPopover, Point{2000, 100}, WorkArea{1920, 0, 3840, 1040}, {}},
                      Point{2008, 108}},
        // The size unknown: the popover's own size is assumed.
        PlacementCase{
            "UnknownSize", {std::nullopt, Point{1900, 1030}, kFullHd, {}}, Point{1568, 174}},
        // No cursor: the top-right corner of the window's monitor, scaled gaps.
        PlacementCase{"NoCursor",
                      {kPopover, std::nullopt, std::nullopt, Monitor{{0, 0}, 1920, 1.0}},
                      Point{1588, 32}},
        PlacementCase{"NoCursorScaled",
                      {Size{486, 1272}, std::nullopt, std::nullopt, Monitor{{100, 50}, 2880, 1.5}},
                      Point{2482, 98}},
        PlacementCase{"CursorWithoutMonitor",
                      {kPopover, Point{5, 5}, std::nullopt, Monitor{{0, 0}, 1000, 1.0}},
                      Point{668, 32}},
        PlacementCase{"SaturatedScale",
                      {kPopover, std::nullopt, std::nullopt, Monitor{{0, 0}, 1920, 1e12}},
                      Point{1920 - 324 - INT_MAX, INT_MAX}},
        // Nothing known: the window stays where it is.
        PlacementCase{
            "NothingKnown", {kPopover, std::nullopt, std::nullopt, std::nullopt}, std::nullopt}),
    [](const ::testing::TestParamInfo<PlacementCase>& info) { return info.param.name; });

}  // namespace
}  // namespace corvanta::calendar_tray
