#include "main_tray.h"

#include "main_tray_handlers.h"
#include "qt_image.h"
#include "qt_tray_icon.h"

#include <QGuiApplication>
#include <QPointer>

namespace corvanta::tray {

namespace {
constexpr int kIconSize = 64;
}

std::optional<std::string> build_main_tray(shell::Shell& shell, TrayState& trays) {
  const QIcon windowIcon = QGuiApplication::windowIcon();
  if (windowIcon.isNull()) return "default-window-icon: the application has no default window icon";

  QPointer<shell::Shell> app(&shell);
  const TrayState* state = &trays;
  auto raise = [state] { state->raiseMainWindow(); };
  TrayIconSpec spec;
  spec.id = kMainTrayId;
  spec.image = fromImage(windowIcon.pixmap(kIconSize, kIconSize).toImage());
  spec.menu = main_tray_menu();
  spec.onMenuEvent = [app, raise](const std::string& id) {
    if (app) on_tray_menu_event(*app, raise, id);
  };
  spec.onIconEvent = [raise](const TrayIconEvent& event) { on_tray_icon_event(event, raise); };

  std::string error;
  std::shared_ptr<TrayIcon> icon = build_tray_icon(std::move(spec), error);
  if (!icon) return error;
  trays.add(kMainTrayId, std::move(icon));
  return std::nullopt;
}

}  // namespace corvanta::tray
