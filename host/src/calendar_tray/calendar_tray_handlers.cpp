/*
 * Translates menu and icon events of the calendar tray into a popover toggle or an
 * application-wide event.
 */
#include "calendar_tray_handlers.h"

#include "tray/main_tray_handlers.h"

namespace corvanta::calendar_tray {

std::vector<tray::TrayMenuItem> calendar_tray_menu() {
  // The ids must match those compared in on_calendar_tray_menu_event; an id changed here alone
  // would leave its item without effect.
  return {{"tray-cal:open", "Open Calendar"}, {"tray-cal:hide", "Hide Calendar Icon"}};
}

void on_calendar_tray_menu_event(shell::AppHandle& app, const std::function<void()>& togglePopover,
                                 const std::string& itemId) {
  if (itemId == "tray-cal:open") {
    togglePopover();
  } else if (itemId == "tray-cal:hide") {
    app.emitAll("tray-cal:hide", nullptr);
  }
}

void on_calendar_tray_icon_event(const tray::TrayIconEvent& event,
                                 const std::function<void()>& togglePopover) {
  if (tray::is_left_click(event)) togglePopover();
}

}  // namespace corvanta::calendar_tray
