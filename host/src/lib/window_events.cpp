#include "window_events.h"

#include "file_read/read_grants.h"

namespace corvanta {

bool on_main_window_event(shell::AppHandle& app, shell::WebViewWindow& window,
                          const shell::WindowEvent& event) {
  switch (event.kind) {
    case shell::WindowEventKind::CloseRequested:
      if (window.label() != "main") return false;
      window.hide();
      app.emitAll("window-hidden-to-tray", nullptr);
      return true;
    case shell::WindowEventKind::FocusLost:
      if (window.label() == "calendar") window.hide();
      return false;
    case shell::WindowEventKind::FilesDropped: {
      // Granted first, so a page handling the event can read the files at once.
      shell::Json paths = shell::Json::array();
      for (const QString& path : event.paths) {
        grant_native_file_path_for_read(path.toStdString());  // a refused path is still listed
        paths.push_back(path.toStdString());
      }
      app.emitAll("native-file-drop", {{"paths", paths}});
      return false;
    }
  }
  return false;
}

void raise_main_window(shell::Shell& shell) {
  shell::WebViewWindow* main = shell.window("main");
  if (!main) return;
  main->show();
  if (main->isMinimized()) main->showNormal();
  main->raise();
  main->activateWindow();
}

}  // namespace corvanta
