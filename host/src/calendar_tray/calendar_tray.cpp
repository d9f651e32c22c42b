/*
 * Assembles the calendar tray icon: font bytes, rendered image, menu and click handlers go into
 * one spec, the built icon is registered, and a ticker then keeps its day current.
 */
#include "calendar_tray.h"

#include "calendar_tray_handlers.h"
#include "day_font.h"
#include "day_icon.h"
#include "day_ticker.h"
#include "popover_window.h"
#include "tray/qt_tray_icon.h"

#include <QPointer>

namespace corvanta::calendar_tray {

std::optional<std::string> init_calendar_tray(shell::Shell& shell, tray::TrayState& trays) {
  std::optional<QByteArray> font = first_readable_font(day_font_files());
  const int day = today_day_of_month();

  // The guarded pointer turns null when the shell is destroyed, so a late callback does nothing.
  QPointer<shell::Shell> app(&shell);
  auto toggle = [app] {
    if (app) toggle_calendar_popover(*app);
  };
  tray::TrayIconSpec spec;
  spec.id = kCalendarTrayId;
  spec.image = render_calendar_day_icon(day, font);
  spec.tooltip = "Corvanta Calendar";
  spec.menu = calendar_tray_menu();
  spec.menuOnLeftClick = true;
  spec.onMenuEvent = [app, toggle](const std::string& id) {
    if (app) on_calendar_tray_menu_event(*app, toggle, id);
  };
  spec.onIconEvent = [toggle](const tray::TrayIconEvent& event) {
    on_calendar_tray_icon_event(event, toggle);
  };

  std::string error;
  std::shared_ptr<tray::TrayIcon> icon = tray::build_tray_icon(std::move(spec), error);
  if (!icon) return error;
  trays.add(kCalendarTrayId, icon);
  // The shell owns the ticker as its QObject parent. Passing the day already drawn lets the first
  // check notice a midnight that fell in between.
  auto* ticker = new DayTicker(icon, std::move(font), day, today_day_of_month, &shell);
  ticker->start();
  return std::nullopt;
}

}  // namespace corvanta::calendar_tray
