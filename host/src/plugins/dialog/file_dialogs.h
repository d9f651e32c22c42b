#pragma once

#include "shell/dispatcher.h"

#include <QStringList>

#include <optional>
#include <string>
#include <variant>

class QWidget;

namespace corvanta::dialogs {

// What the page asks of an open or save dialog.
struct FileDialogRequest {
  std::optional<std::string> title;
  std::optional<std::string>
      defaultPath;          // a folder, or a file to propose; "~/" is the home folder
  QStringList nameFilters;  // "Images (*.png *.jpg)"
  bool directory = false;   // open only: pick folders
  bool multiple = false;    // open only: pick several
};

// Turns the page's [{name, extensions: [...]}] into Qt name filters, or the
// argument error of `command`.
std::variant<QStringList, std::string> nameFiltersOf(const std::string& command,
                                                     const shell::JsonList& filters);

// Shows the dialog without a nested event loop and answers through `reply`
// when the user is done: null when cancelled, else the chosen path (a list
// of paths for `multiple`). Picked paths are granted for reading, the save
// target for writing, before the page hears of them.
void showOpenDialog(QWidget* parent, const FileDialogRequest& request, shell::Reply reply);
void showSaveDialog(QWidget* parent, const FileDialogRequest& request, shell::Reply reply);

}  // namespace corvanta::dialogs
