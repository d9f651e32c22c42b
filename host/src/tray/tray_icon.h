#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace corvanta::tray {

// A straight (not premultiplied) RGBA image, rows top to bottom, four bytes
// R, G, B, A per pixel.
struct RgbaImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;
};

struct TrayMenuItem {
  std::string id;  // "tray:show", "tray-cal:open", ...
  std::string text;
};

enum class MouseButton { Left, Right, Middle };
enum class ButtonState { Up, Down };

// What happened on the icon itself, as far as this platform's tray tells.
struct TrayIconEvent {
  enum class Kind { Click, DoubleClick } kind;
  MouseButton button;
  ButtonState state;
};

// A notification-area icon once it is up. Used on the event-loop thread.
class TrayIcon {
 public:
  virtual ~TrayIcon() = default;
  virtual void setImage(const RgbaImage& image) = 0;
  virtual void setVisible(bool visible) = 0;
};

// Everything a tray icon is built from; the handlers run on the event-loop
// thread.
struct TrayIconSpec {
  std::string id;
  RgbaImage image;
  std::string tooltip;  // empty: none
  std::vector<TrayMenuItem> menu;
  bool menuOnLeftClick = false;  // the menu opens on a left click too
  std::function<void(const std::string& itemId)> onMenuEvent;
  std::function<void(const TrayIconEvent&)> onIconEvent;
};

}  // namespace corvanta::tray
