#include "setup.h"

namespace corvanta {

void setup_app(shell::Shell& shell, const QStringList& arguments) {
  // Started at login, the application lives in the tray until asked for.
  if (!arguments.contains(QStringLiteral("--autostart"))) {
    if (shell::WebViewWindow* main = shell.window("main")) main->show();
  }
}

}  // namespace corvanta
