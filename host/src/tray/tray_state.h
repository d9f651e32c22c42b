#pragma once

#include "tray_icon.h"

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace corvanta::tray {

// The desktop's tray side as the commands see it: the tray icons that are up,
// by id, and the raise of the main window. The setup step fills it; where
// there is no desktop (the test harness) it is never registered, and the
// commands do only what needs none. Used on the event-loop thread only.
class TrayState {
 public:
  explicit TrayState(std::function<void()> raiseMainWindow)
      : raiseMainWindow_(std::move(raiseMainWindow)) {}

  void add(const std::string& id, std::shared_ptr<TrayIcon> icon) { icons_[id] = std::move(icon); }
  // The icon with `id`, or nullptr when it was never built.
  TrayIcon* icon(const std::string& id) const;
  // Show, unminimize, focus; nothing when there is no main window.
  void raiseMainWindow() const { raiseMainWindow_(); }

 private:
  std::function<void()> raiseMainWindow_;
  std::map<std::string, std::shared_ptr<TrayIcon>> icons_;
};

}  // namespace corvanta::tray
