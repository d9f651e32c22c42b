#pragma once

#include <string>

namespace corvanta::shell {

// What window commands may do to a window, whichever toolkit draws it.
class WindowControl {
 public:
  virtual ~WindowControl() = default;

  virtual void minimize() = 0;
  virtual void toggleMaximize() = 0;
  // Asks the window to close, as its close button does; the window-event
  // handler may keep it open.
  virtual void requestClose() = 0;
  virtual void hideWindow() = 0;
  // Starts a move of the window driven by the pointer, as a title bar does.
  virtual void startDragging() = 0;

  virtual bool maximized() const = 0;
  virtual bool minimized() const = 0;
  virtual bool visible() const = 0;
  virtual bool focused() const = 0;
  virtual std::string title() const = 0;
  virtual double scaleFactor() const = 0;
  struct Size {
    int width;
    int height;
  };
  // In physical pixels.
  virtual Size innerSize() const = 0;
  virtual Size outerSize() const = 0;
};

}  // namespace corvanta::shell
