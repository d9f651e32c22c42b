#include "tray_badge_state.h"

namespace corvanta::tray_badge {

void TrayBadgeState::initialize(FontBytes font, std::shared_ptr<BadgeDisplay> display) {
  std::lock_guard lock(mutex_);
  if (initialized_) return;
  initialized_ = true;
  font_ = std::move(font);
  display_ = std::move(display);
}

bool TrayBadgeState::initialized() const {
  std::lock_guard lock(mutex_);
  return initialized_;
}

const std::vector<std::uint8_t>* TrayBadgeState::font() const {
  std::lock_guard lock(mutex_);
  return font_ ? &*font_ : nullptr;
}

BadgeDisplay* TrayBadgeState::display() const {
  std::lock_guard lock(mutex_);
  return display_.get();
}

}  // namespace corvanta::tray_badge
