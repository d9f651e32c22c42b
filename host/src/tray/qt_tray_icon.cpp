#include "qt_tray_icon.h"

#include "qt_image.h"

#include <QCursor>
#include <QMenu>
#include <QSystemTrayIcon>

namespace corvanta::tray {

namespace {

std::optional<TrayIconEvent> iconEvent(QSystemTrayIcon::ActivationReason reason) {
  using Kind = TrayIconEvent::Kind;
  switch (reason) {
    case QSystemTrayIcon::Trigger:
      return TrayIconEvent{Kind::Click, MouseButton::Left, ButtonState::Up};
    case QSystemTrayIcon::Context:
      return TrayIconEvent{Kind::Click, MouseButton::Right, ButtonState::Up};
    case QSystemTrayIcon::MiddleClick:
      return TrayIconEvent{Kind::Click, MouseButton::Middle, ButtonState::Up};
    case QSystemTrayIcon::DoubleClick:
      return TrayIconEvent{Kind::DoubleClick, MouseButton::Left, ButtonState::Up};
    case QSystemTrayIcon::Unknown:
      break;
  }
  return std::nullopt;
}

class QtTrayIcon : public TrayIcon {
 public:
  explicit QtTrayIcon(TrayIconSpec spec) : spec_(std::move(spec)) {
    for (const TrayMenuItem& item : spec_.menu) {
      QAction* action = menu_.addAction(QString::fromStdString(item.text));
      QObject::connect(action, &QAction::triggered, &icon_, [this, id = item.id] {
        if (spec_.onMenuEvent) spec_.onMenuEvent(id);
      });
    }
    icon_.setContextMenu(&menu_);
    icon_.setIcon(toIcon(spec_.image));
    if (!spec_.tooltip.empty()) icon_.setToolTip(QString::fromStdString(spec_.tooltip));
    QObject::connect(&icon_, &QSystemTrayIcon::activated, &icon_,
                     [this](QSystemTrayIcon::ActivationReason reason) { activated(reason); });
    icon_.show();
  }

  void setImage(const RgbaImage& image) override { icon_.setIcon(toIcon(image)); }
  void setVisible(bool visible) override { icon_.setVisible(visible); }

 private:
  void activated(QSystemTrayIcon::ActivationReason reason) {
    const std::optional<TrayIconEvent> event = iconEvent(reason);
    if (!event) return;
    if (spec_.onIconEvent) spec_.onIconEvent(*event);
    // The tray opens the menu on a right click by itself; a left click opens
    // it here when the icon asks for that.
    if (spec_.menuOnLeftClick && event->kind == TrayIconEvent::Kind::Click &&
        event->button == MouseButton::Left)
      menu_.popup(QCursor::pos());
  }

  TrayIconSpec spec_;
  QMenu menu_;
  QSystemTrayIcon icon_;
};

}  // namespace

std::shared_ptr<TrayIcon> build_tray_icon(TrayIconSpec spec, std::string& error) {
  if (!QSystemTrayIcon::isSystemTrayAvailable()) {
    error =
        "no system tray is available (no StatusNotifierItem host on the session bus and no "
        "X11 tray)";
    return nullptr;
  }
  if (spec.image.width <= 0 || spec.image.height <= 0) {
    error = "tray icon \"" + spec.id + "\" has no image";
    return nullptr;
  }
  return std::make_shared<QtTrayIcon>(std::move(spec));
}

}  // namespace corvanta::tray
