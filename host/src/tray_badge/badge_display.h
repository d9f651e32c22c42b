#pragma once

#include "badge_image.h"

#include <optional>
#include <string>

namespace corvanta::tray_badge {

// Where the main window's unread badge is shown: the overlay of its taskbar
// button, or what stands in for it on this desktop.
class BadgeDisplay {
 public:
  virtual ~BadgeDisplay() = default;
  // None on success, else the system's error text.
  virtual std::optional<std::string> show(const BadgeImage& image, std::uint32_t count) = 0;
  virtual std::optional<std::string> clear() = 0;
};

}  // namespace corvanta::tray_badge
