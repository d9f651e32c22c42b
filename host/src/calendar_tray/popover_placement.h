#pragma once

#include <optional>

namespace corvanta::calendar_tray {

// Desktop coordinates, origin top left, y downward.
struct Point {
  int x;
  int y;
};
struct Size {
  int width;
  int height;
};
struct WorkArea {  // the monitor without the taskbar or panels
  int left;
  int top;
  int right;
  int bottom;
};
struct Monitor {
  Point position;
  int width;
  double scale;
};

// What the placement reads from the desktop; any part may be unknown.
struct PlacementInput {
  std::optional<Size> outerSize;  // the popover's current size
  std::optional<Point> cursor;
  std::optional<WorkArea> cursorWorkArea;  // of the monitor nearest the cursor
  std::optional<Monitor> windowMonitor;    // the monitor the popover is on, else the primary
};

inline constexpr Size kPopoverSize{324, 848};

// Where the popover's outer top-left corner goes: above and to the left of
// the cursor, flipped below or to the right where that would leave the work
// area, never beyond its left or top edge. Without the cursor or its work area
// it goes to the top-right corner of `windowMonitor`; with neither known,
// nowhere (the window stays where it is).
std::optional<Point> popover_position(const PlacementInput& input);

}  // namespace corvanta::calendar_tray
