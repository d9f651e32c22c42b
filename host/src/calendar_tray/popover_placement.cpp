/*
 * Computes the popover position by plain arithmetic on the values passed in, without querying the
 * desktop. With a known cursor and work area both axes go through place; otherwise the monitor's
 * top-right corner is used.
 */
#include "popover_placement.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace corvanta::calendar_tray {

namespace {

constexpr int kCursorGap = 8;

int saturate(double value) {
  // Clamping does not remove NaN, and converting NaN to int is undefined.
  if (std::isnan(value)) return 0;
  return static_cast<int>(std::clamp(value, static_cast<double>(std::numeric_limits<int>::min()),
                                     static_cast<double>(std::numeric_limits<int>::max())));
}

int saturate(std::int64_t value) {
  return static_cast<int>(std::clamp<std::int64_t>(value, std::numeric_limits<int>::min(),
                                                   std::numeric_limits<int>::max()));
}

// One axis: before the cursor when it fits, else after it, kept inside.
int place(int cursor, int extent, int low, int high) {
  // In a range of 0 to 1920 with extent 324, a cursor at 1900 gives 1568; one at 100 gives -232,
  // which is below 0, so the popover goes to 108.
  int at = cursor - extent - kCursorGap;
  if (at < low) at = std::min(high - extent, cursor + kCursorGap);
  // When the extent exceeds the range, the upper bound is raised to low, which keeps the clamp
  // bounds in order and pins the popover to the low edge.
  return std::clamp(at, low, std::max(high - extent, low));
}

}  // namespace

std::optional<Point> popover_position(const PlacementInput& input) {
  const Size size = input.outerSize.value_or(kPopoverSize);
  if (input.cursor && input.cursorWorkArea) {
    const WorkArea& area = *input.cursorWorkArea;
    return Point{place(input.cursor->x, size.width, area.left, area.right),
                 place(input.cursor->y, size.height, area.top, area.bottom)};
  }
  if (!input.windowMonitor) return std::nullopt;
  const Monitor& monitor = *input.windowMonitor;
  const std::int64_t right = std::int64_t{monitor.position.x} + monitor.width;
  const std::int64_t margin = saturate(std::trunc(kCursorGap * monitor.scale));
  const std::int64_t top = saturate(std::trunc(32 * monitor.scale));
  // A monitor at 0, 0 with width 1920 and scale 1.5 gives a margin of 12 and a top of 48, so a 324
  // wide popover lands at 1584, 48. The sums are 64-bit to avoid int overflow.
  return Point{saturate(right - (std::int64_t{size.width} + margin)),
               saturate(std::int64_t{monitor.position.y} + top)};
}

}  // namespace corvanta::calendar_tray
