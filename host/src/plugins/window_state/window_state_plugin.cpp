/*
 * Saves and restores window geometry through one JSON file that maps a window label to its state.
 * started must run after the windows exist: it restores the remembered ones, then watches them for
 * hiding and the application for quitting, and both lead to save. The page can trigger the same
 * save and restore by command. The file is read anew on each use, so no copy of it is kept in
 * memory.
 */
#include "window_state_plugin.h"

#include <QApplication>
#include <QEvent>
#include <QSaveFile>
#include <QScreen>

#include <fstream>
#include <sstream>

namespace corvanta {

namespace {

using shell::Json;

// Only these labels are saved and restored at start; another window has to be added here to be
// remembered.
const std::vector<std::string> kRememberedWindows{"main"};

Json readStates(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return Json::object();
  std::stringstream text;
  text << in.rdbuf();
  // With exceptions off, broken JSON gives a discarded value, which is not an object, so a damaged
  // file counts as an empty one.
  Json states = Json::parse(text.str(), nullptr, false);
  return states.is_object() ? states : Json::object();
}

Json stateOf(const shell::WebViewWindow& window) {
  // The normal geometry, so a maximised window comes back maximised over the
  // size it returns to.
  const QRect normal = window.isMaximized() ? window.normalGeometry() : window.geometry();
  return {{"x", normal.x()},
          {"y", normal.y()},
          {"width", normal.width()},
          {"height", normal.height()},
          {"maximized", window.isMaximized()}};
}

// Returns -1 for a missing or non-integer field. For a size that fails the test for a positive
// value; for a position it is an ordinary coordinate.
int intField(const Json& state, const char* name) {
  const auto found = state.find(name);
  return found != state.end() && found->is_number_integer() ? found->get<int>() : -1;
}

}  // namespace

WindowStatePlugin::WindowStatePlugin(std::filesystem::path file) : file_(std::move(file)) {}

void WindowStatePlugin::addCommands(shell::CommandTable& table) {
  table.add("plugin:window-state|filename", shell::Mode::Sync, shell::params<>(),
            [](shell::CommandContext&) { return shell::Answer::success(kFileName); });
  table.add("plugin:window-state|save_window_state", shell::Mode::Sync, shell::params<>(),
            [this](shell::CommandContext&) {
              save();
              return shell::Answer::success();
            });
  table.add("plugin:window-state|restore_state", shell::Mode::Sync,
            shell::params<std::string>("label"),
            [this](shell::CommandContext&, const std::string& label) {
              // The shell pointer is null until started has run and again once the shell is gone.
              // An unknown label changes nothing and still succeeds.
              if (shell_)
                if (shell::WebViewWindow* window = shell_->window(label)) restore(*window);
              return shell::Answer::success();
            });
}

void WindowStatePlugin::started(shell::Shell& shell) {
  shell_ = &shell;
  for (const std::string& label : kRememberedWindows) {
    if (shell::WebViewWindow* window = shell.window(label)) {
      // Restored before the filter is installed, so events raised by restoring do not lead to a
      // save.
      restore(*window);
      window->installEventFilter(this);
    }
  }
  // The save comes first, while the windows still have their state; the flag then keeps the hide
  // events of the shutdown from writing again.
  connect(qApp, &QCoreApplication::aboutToQuit, this, [this] {
    save();
    quitting_ = true;
  });
}

bool WindowStatePlugin::eventFilter(QObject* watched, QEvent* event) {
  // A window being destroyed is no longer one of ours by type.
  if (event->type() == QEvent::Hide && !quitting_ && qobject_cast<shell::WebViewWindow*>(watched))
    save();
  // The event is only observed; the base class returns false, so it still reaches the window.
  return QObject::eventFilter(watched, event);
}

void WindowStatePlugin::save() const {
  if (!shell_) return;
  // Starts from the stored states, so the entry of a window that is not open now survives the
  // rewrite.
  Json states = readStates(file_);
  for (const std::string& label : kRememberedWindows)
    if (shell::WebViewWindow* window = shell_->window(label)) states[label] = stateOf(*window);
  // A failure here needs no handling of its own: without the directory, the open below fails and
  // nothing is written.
  std::error_code ignored;
  std::filesystem::create_directories(file_.parent_path(), ignored);
  // QSaveFile writes to a temporary file and replaces the real one on commit, so a failed or short
  // write leaves the old state intact.
  QSaveFile out(QString::fromStdString(file_.string()));
  const std::string text = states.dump(2);
  if (out.open(QIODevice::WriteOnly) &&
      out.write(text.data(), static_cast<qint64>(text.size())) == static_cast<qint64>(text.size()))
    out.commit();
}

void WindowStatePlugin::restore(shell::WebViewWindow& window) const {
  const Json states = readStates(file_);
  const auto found = states.find(window.label());
  if (found == states.end() || !found->is_object()) return;
  const Json& state = *found;
  const QSize size(intField(state, "width"), intField(state, "height"));
  // Never smaller than the window's minimum: a saved 300x200 with a minimum of 400x300 becomes
  // 400x300.
  if (size.width() > 0 && size.height() > 0) window.resize(size.expandedTo(window.minimumSize()));
  // A position on a screen that is no longer attached would put the window
  // out of reach.
  const QPoint position(intField(state, "x"), intField(state, "y"));
  // Comes after the resize because the centre depends on the final size. Position (1920, 0) with
  // 800x600 has its centre at (2319, 299); if no screen holds that point, the window stays where
  // it is.
  if (QGuiApplication::screenAt(QRect(position, window.size()).center())) window.move(position);
  // Maximised last, so the size and position set above become the geometry it returns to.
  const auto maximized = state.find("maximized");
  if (maximized != state.end() && maximized->is_boolean() && maximized->get<bool>())
    window.setWindowState(window.windowState() | Qt::WindowMaximized);
}

}  // namespace corvanta
