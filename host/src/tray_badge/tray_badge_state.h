#pragma once

#include "badge_display.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace corvanta::tray_badge {

// The badge font and display (managed state). Both are set once by
// `init_tray_badge`; until then the badge command refuses.
class TrayBadgeState {
 public:
  using FontBytes = std::optional<std::vector<std::uint8_t>>;  // none: no font found

  // The first call wins; later calls change nothing.
  void initialize(FontBytes font, std::shared_ptr<BadgeDisplay> display);
  bool initialized() const;
  // The font, or nullptr for "no font".
  const std::vector<std::uint8_t>* font() const;
  BadgeDisplay* display() const;

 private:
  mutable std::mutex mutex_;
  bool initialized_ = false;
  FontBytes font_;
  std::shared_ptr<BadgeDisplay> display_;
};

}  // namespace corvanta::tray_badge
