#include "window_badge_display.h"

#include "platform/bold_sans_font.h"
#include "tray_badge_state.h"

#include <QDBusMessage>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QVariantMap>

#include <fstream>
#include <iterator>

namespace corvanta::tray_badge {

namespace {

constexpr int kIconSize = 64;

QImage badgeImage(const BadgeImage& image) {
  QImage badge(image.data(), kBadgeSize, kBadgeSize, kBadgeSize * 4, QImage::Format_RGBA8888);
  return badge.copy();  // detach from the caller's buffer
}

// The bytes of the system's bold sans font, or none when there is none.
TrayBadgeState::FontBytes loadBadgeFont() {
  const std::optional<std::string> path = platform::boldSansFontFile();
  if (!path) return std::nullopt;
  std::ifstream file(*path, std::ios::binary);
  if (!file) return std::nullopt;
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(file)),
                                  std::istreambuf_iterator<char>());
  if (file.bad() || bytes.empty()) return std::nullopt;
  return bytes;
}

}  // namespace

WindowBadgeDisplay::WindowBadgeDisplay(std::function<QWidget*()> mainWindow, QDBusConnection bus,
                                       QString desktopEntry)
    : mainWindow_(std::move(mainWindow)),
      bus_(std::move(bus)),
      desktopEntry_(std::move(desktopEntry)) {}

QIcon WindowBadgeDisplay::baseIcon(QWidget& window) {
  // The icon without a badge, taken before the first badge replaces it.
  if (!haveBaseIcon_) {
    baseIcon_ = window.windowIcon();
    haveBaseIcon_ = true;
  }
  return baseIcon_;
}

std::optional<std::string> WindowBadgeDisplay::show(const BadgeImage& image, std::uint32_t count) {
  QWidget* window = mainWindow_();
  if (!window) return std::string("the main window is gone");
  QImage icon(kIconSize, kIconSize, QImage::Format_ARGB32_Premultiplied);
  icon.fill(Qt::transparent);
  {
    QPainter painter(&icon);
    const QIcon base = baseIcon(*window);
    if (!base.isNull()) base.paint(&painter, icon.rect());
    // The overlay sits in the lower right quarter, as on a taskbar button.
    painter.drawImage(QPoint(kIconSize - kBadgeSize, kIconSize - kBadgeSize), badgeImage(image));
  }
  window->setWindowIcon(QIcon(QPixmap::fromImage(icon)));
  return announce(count);
}

std::optional<std::string> WindowBadgeDisplay::clear() {
  QWidget* window = mainWindow_();
  if (!window) return std::string("the main window is gone");
  window->setWindowIcon(baseIcon(*window));
  return announce(0);
}

std::optional<std::string> WindowBadgeDisplay::announce(std::uint32_t count) {
  // Without a session bus there is no launcher to tell; the window icon
  // still shows the badge.
  if (!bus_.isConnected()) return std::nullopt;
  QDBusMessage signal = QDBusMessage::createSignal(
      QStringLiteral("/com/corvanta/LauncherEntry"),
      QStringLiteral("com.canonical.Unity.LauncherEntry"), QStringLiteral("Update"));
  QVariantMap properties;
  properties.insert(QStringLiteral("count"), static_cast<qint64>(count));
  properties.insert(QStringLiteral("count-visible"), count > 0);
  signal << QStringLiteral("application://") + desktopEntry_ + QStringLiteral(".desktop")
         << properties;
  if (!bus_.send(signal)) return bus_.lastError().message().toStdString();
  return std::nullopt;
}

void init_tray_badge(TrayBadgeState& state, std::function<QWidget*()> mainWindow) {
  if (state.initialized()) return;
  state.initialize(loadBadgeFont(), std::make_shared<WindowBadgeDisplay>(
                                        std::move(mainWindow), QDBusConnection::sessionBus(),
                                        QStringLiteral("com.corvanta")));
}

}  // namespace corvanta::tray_badge
