#include "main_tray_handlers.h"

#include <optional>

namespace corvanta::tray {

namespace {

struct MenuAction {
  TrayMenuItem item;
  bool raise;                        // raise the main window first
  std::optional<std::string> event;  // then emit this to every window
  bool quit = false;
};

const std::vector<MenuAction>& menuActions() {
  // "Compose" leaves the window where it is: the page decides where the
  // composer opens.
  static const std::vector<MenuAction> actions{
      {{"tray:show", "Show Corvanta"}, true, std::nullopt},
      {{"tray:compose", "Compose"}, false, "tray-compose"},
      {{"tray:add-account", "Add Account"}, true, "tray-add-account"},
      {{"tray:settings", "Settings"}, true, "tray-settings"},
      {{"tray:quit", "Quit"}, false, std::nullopt, true},
  };
  return actions;
}

}  // namespace

std::vector<TrayMenuItem> main_tray_menu() {
  std::vector<TrayMenuItem> items;
  for (const MenuAction& action : menuActions()) items.push_back(action.item);
  return items;
}

void on_tray_menu_event(shell::AppHandle& app, const std::function<void()>& raiseMainWindow,
                        const std::string& itemId) {
  for (const MenuAction& action : menuActions()) {
    if (action.item.id != itemId) continue;
    if (action.raise) raiseMainWindow();
    if (action.event) app.emitAll(*action.event, nullptr);
    if (action.quit) app.requestExit(0);
    return;
  }
}

bool is_left_click(const TrayIconEvent& event) {
  return event.kind == TrayIconEvent::Kind::Click && event.button == MouseButton::Left &&
         event.state == ButtonState::Up;
}

void on_tray_icon_event(const TrayIconEvent& event, const std::function<void()>& raiseMainWindow) {
  if (is_left_click(event)) raiseMainWindow();
}

}  // namespace corvanta::tray
