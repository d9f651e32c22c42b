/*
 * Opens, places and hides the calendar popover. toggle_calendar_popover looks the window up by its
 * label, builds it on first use, and either hides it or passes it to showPlacedAndFocused. That
 * step gathers cursor and screen geometry into a PlacementInput, moves the window to the computed
 * point and announces the opening to the pages. These functions work on Qt widgets and screens, so
 * they belong on the GUI thread.
 */
#include "popover_window.h"

#include "calendar_tray_handlers.h"
#include "lib/window_events.h"
#include "popover_placement.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

#include <cstdio>
#include <exception>
#include <limits>

namespace corvanta::calendar_tray {

namespace {

// Compares squared distances, which are 0 on a screen that contains the point. On a screen
// spanning x 0 to 1919, a cursor at x 1925 is 6 away. A tie keeps the earlier screen, and without
// screens the result is null.
QScreen* screenNearest(const QPoint& point) {
  QScreen* nearest = nullptr;
  qint64 best = std::numeric_limits<qint64>::max();
  for (QScreen* screen : QGuiApplication::screens()) {
    const QRect area = screen->geometry();
    const qint64 dx = std::max({area.left() - point.x(), 0, point.x() - area.right()});
    const qint64 dy = std::max({area.top() - point.y(), 0, point.y() - area.bottom()});
    if (dx * dx + dy * dy < best) {
      best = dx * dx + dy * dy;
      nearest = screen;
    }
  }
  return nearest;
}

// Reads the desktop in Qt's device-independent pixels, in which the gaps
// are already scaled: the monitor's scale factor counts as 1 here.
PlacementInput placementInput(const shell::WebViewWindow& window) {
  PlacementInput input;
  const QRect frame = window.frameGeometry();
  if (frame.isValid()) input.outerSize = Size{frame.width(), frame.height()};
  const QPoint cursor = QCursor::pos();
  if (QScreen* screen = screenNearest(cursor)) {
    const QRect area = screen->availableGeometry();
    input.cursor = Point{cursor.x(), cursor.y()};
    // right and bottom are one past the last pixel, as place expects: left 0 and width 1920 give
    // 1920, whereas QRect::right() would give 1919.
    input.cursorWorkArea =
        WorkArea{area.left(), area.top(), area.left() + area.width(), area.top() + area.height()};
  }
  // A window not yet tied to a screen falls back to the primary one, which may itself be null.
  QScreen* own = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
  if (own) {
    const QRect area = own->geometry();
    input.windowMonitor = Monitor{{area.left(), area.top()}, area.width(), 1.0};
  }
  return input;
}

void place(shell::WebViewWindow& window) {
  if (std::optional<Point> at = popover_position(placementInput(window))) window.move(at->x, at->y);
}

void showPlacedAndFocused(shell::Shell& shell, shell::WebViewWindow& window) {
  // The size is set before placing, because the placement reads the window's frame; showing comes
  // after the move so that the popover does not appear at its old position first.
  window.setFixedSize(kPopoverSize.width, kPopoverSize.height);
  place(window);
  window.show();
  window.raise();
  window.activateWindow();
  window.setFocus();
  shell.emitAll("menubar-opened", nullptr);
}

shell::WebViewWindow* buildPopover(shell::Shell& shell) {
  try {
    shell::WebViewWindow& window = shell.openWindow(calendar_popover_spec());
    // Fixed in size, above other windows and out of the taskbar.
    window.setFixedSize(kPopoverSize.width, kPopoverSize.height);
    // Changing the flags of a Qt widget hides it, so this belongs here, before the window is
    // shown.
    window.setWindowFlags(window.windowFlags() | Qt::Tool | Qt::WindowStaysOnTopHint);
    return &window;
  } catch (const std::exception& error) {
    const std::string line =
        std::string("[calendar_tray] failed to build popover window: ") + error.what() + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
    // The exception stops here and becomes null, which the toggle answers by raising the main
    // window.
    return nullptr;
  }
}

}  // namespace

shell::WindowSpec calendar_popover_spec() {
  shell::WindowSpec spec;
  spec.label = kPopoverLabel;
  spec.url = "menubar.html";
  spec.title = "Calendar";
  spec.width = kPopoverSize.width;
  spec.height = kPopoverSize.height;
  // The minimum equals the initial size, so the page cannot be squeezed below its layout size.
  spec.minWidth = kPopoverSize.width;
  spec.minHeight = kPopoverSize.height;
  // Shown once its window attributes are in place.
  spec.visible = false;
  spec.decorations = false;
  return spec;
}

void toggle_calendar_popover(shell::Shell& shell) {
  shell::WebViewWindow* popover = shell.window(kPopoverLabel);
  if (!popover) {
    popover = buildPopover(shell);
    if (!popover) {
      raise_main_window(shell);
      return;
    }
  } else if (popover->isVisible()) {
    // Hiding keeps the window, so the next toggle finds it by label and only places and shows it
    // again.
    popover->hide();
    return;
  }
  showPlacedAndFocused(shell, *popover);
}

}  // namespace corvanta::calendar_tray
