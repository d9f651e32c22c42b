#pragma once

#include "shell/app_handle.h"
#include "tray/tray_icon.h"

#include <functional>
#include <string>
#include <vector>

namespace corvanta::calendar_tray {

inline constexpr const char* kCalendarTrayId = "calendar";
// The label of the popover window.
inline constexpr const char* kPopoverLabel = "calendar";

// The calendar tray icon's menu, in display order.
std::vector<tray::TrayMenuItem> calendar_tray_menu();

// "tray-cal:open" toggles the popover; "tray-cal:hide" emits "tray-cal:hide"
// so the main page turns the setting off; other ids are ignored.
void on_calendar_tray_menu_event(shell::AppHandle& app, const std::function<void()>& togglePopover,
                                 const std::string& itemId);

// A left click (button up) toggles the popover; every other icon event is
// ignored.
void on_calendar_tray_icon_event(const tray::TrayIconEvent& event,
                                 const std::function<void()>& togglePopover);

}  // namespace corvanta::calendar_tray
