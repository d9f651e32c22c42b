#pragma once

#include "shell/app_handle.h"
#include "tray_icon.h"

#include <functional>
#include <string>
#include <vector>

namespace corvanta::tray {

inline constexpr const char* kMainTrayId = "main";

// The main tray icon's menu, in display order.
std::vector<TrayMenuItem> main_tray_menu();

// A chosen menu item: "tray:show" raises the main window, "tray:compose"
// emits "tray-compose" and leaves the window alone, "tray:add-account" and
// "tray:settings" raise it and then emit their event, "tray:quit" exits with
// code 0. Other ids are ignored.
void on_tray_menu_event(shell::AppHandle& app, const std::function<void()>& raiseMainWindow,
                        const std::string& itemId);

// A left click (button up) on the icon raises the main window; every other
// icon event is ignored.
void on_tray_icon_event(const TrayIconEvent& event, const std::function<void()>& raiseMainWindow);

// True for the one icon event that acts: a click released with the left button.
bool is_left_click(const TrayIconEvent& event);

}  // namespace corvanta::tray
