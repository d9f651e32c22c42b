#include "tray_state.h"

namespace corvanta::tray {

TrayIcon* TrayState::icon(const std::string& id) const {
  auto found = icons_.find(id);
  return found == icons_.end() ? nullptr : found->second.get();
}

}  // namespace corvanta::tray
