#pragma once

#include <optional>
#include <string>

namespace corvanta::notify {

// One desktop notification: heading, text and an optional picture.
struct Toast {
  std::string title;
  std::string body;
  std::optional<std::string> imagePath;  // absolute path of an image file
};

// Shows desktop notifications. Every call adds a new one; nothing comes back
// when the user clicks or dismisses it.
class Notifier {
 public:
  virtual ~Notifier() = default;
  // None once the notification service accepted it, else why it refused.
  virtual std::optional<std::string> show(const Toast& toast) = 0;
};

}  // namespace corvanta::notify
