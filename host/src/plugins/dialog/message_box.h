#pragma once

#include "shell/dispatcher.h"

#include <optional>
#include <string>
#include <variant>

class QWidget;

namespace corvanta::dialogs {

// What the page asks of a message box.
struct MessageRequest {
  std::string message;
  std::optional<std::string> title;
  std::optional<std::string> kind;     // "info" (default), "warning", "error"
  std::optional<std::string> buttons;  // "Ok" (default), "OkCancel", "YesNo", "YesNoCancel"
  std::optional<std::string> okLabel, cancelLabel, yesLabel, noLabel;  // button texts
};

// Shows the box without a nested event loop. Answers through `reply` with
// the name of the button chosen ("Ok", "Cancel", "Yes", "No"); dismissing it
// answers the cancelling button. An unknown kind or button set is refused at
// once, as the returned argument error.
std::optional<std::string> showMessage(QWidget* parent, const MessageRequest& request,
                                       shell::Reply reply);

}  // namespace corvanta::dialogs
