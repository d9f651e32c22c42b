#pragma once

#include "badge_display.h"

#include <QDBusConnection>
#include <QIcon>
#include <QPointer>
#include <QWidget>

#include <functional>

namespace corvanta::tray_badge {

// The badge on this desktop: drawn over the corner of the main window's icon
// (what window lists and docks show for it), and the count announced to
// launchers that read the launcher-entry signal
// (com.canonical.Unity.LauncherEntry) for the application's desktop entry.
class WindowBadgeDisplay : public BadgeDisplay {
 public:
  WindowBadgeDisplay(std::function<QWidget*()> mainWindow, QDBusConnection bus,
                     QString desktopEntry);

  std::optional<std::string> show(const BadgeImage& image, std::uint32_t count) override;
  std::optional<std::string> clear() override;

 private:
  QIcon baseIcon(QWidget& window);
  std::optional<std::string> announce(std::uint32_t count);

  std::function<QWidget*()> mainWindow_;
  QDBusConnection bus_;
  QString desktopEntry_;
  QIcon baseIcon_;
  bool haveBaseIcon_ = false;
};

// The badge's start-up step: loads the font and binds the display to the
// shell's main window. Runs once; later calls change nothing.
void init_tray_badge(class TrayBadgeState& state, std::function<QWidget*()> mainWindow);

}  // namespace corvanta::tray_badge
