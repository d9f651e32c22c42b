#pragma once

#include "shell/plugins.h"
#include "shell/shell.h"

#include <QObject>
#include <QPointer>

#include <filesystem>
#include <string>

namespace corvanta {

// Keeps the windows' size, position and maximised state across runs in
// ".window-state.json" in the data directory: restored when the window is
// created, saved when it is hidden and when the application quits.
class WindowStatePlugin : public QObject, public shell::Plugin {
 public:
  static constexpr const char* kFileName = ".window-state.json";

  explicit WindowStatePlugin(std::filesystem::path file);

  void addCommands(shell::CommandTable& table);
  void started(shell::Shell& shell) override;

  void save() const;
  void restore(shell::WebViewWindow& window) const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  std::filesystem::path file_;
  QPointer<shell::Shell> shell_;
  bool quitting_ = false;  // the windows are going; the last save is done
};

}  // namespace corvanta
