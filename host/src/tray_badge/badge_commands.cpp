#include "lib/commands.h"
#include "tray_badge_state.h"

namespace corvanta {

using shell::CommandContext;
using shell::Mode;
using shell::params;

void addTrayBadgeCommands(shell::CommandTable& table) {
  table.add("set_taskbar_badge", Mode::Sync, params<std::uint32_t>("count"),
            [](CommandContext& context, std::uint32_t count) {
              const auto& badge = context.app.state().get<tray_badge::TrayBadgeState>();
              if (!badge.initialized()) return shell::Answer::failure("tray_badge not initialized");
              tray_badge::BadgeDisplay* display = badge.display();
              if (!context.app.windowControl("main") || !display)
                return shell::Answer::failure("main window not available");
              if (count == 0) {
                if (auto error = display->clear())
                  return shell::Answer::failure("set_overlay_icon clear: " + *error);
                return shell::Answer::success();
              }
              if (auto error = display->show(tray_badge::renderBadge(count, badge.font()), count))
                return shell::Answer::failure("set_overlay_icon: " + *error);
              return shell::Answer::success();
            });
}

}  // namespace corvanta
