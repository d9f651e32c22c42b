#include "commands.h"

#include <functional>

namespace corvanta {

using shell::Answer;
using shell::CommandContext;
using shell::Json;
using shell::Mode;
using shell::params;
using shell::WindowControl;

namespace {

// Runs `body` on the calling window; every window command acts on its caller.
Answer onCaller(CommandContext& context, const char* command,
                const std::function<Json(WindowControl&)>& body) {
  WindowControl* window = context.app.windowControl(context.window);
  if (!window)
    return Answer::failure(std::string("plugin:window|") + command + ": the window \"" +
                           context.window + "\" is not open");
  return Answer::success(body(*window));
}

void add(shell::CommandTable& table, const char* command,
         std::function<Json(WindowControl&)> body) {
  table.add(std::string("plugin:window|") + command, Mode::Sync, params<>(),
            [command, body = std::move(body)](CommandContext& context) {
              return onCaller(context, command, body);
            });
}

Json sizeJson(WindowControl::Size size) { return {{"width", size.width}, {"height", size.height}}; }

}  // namespace

void addWindowPluginCommands(shell::CommandTable& table) {
  const auto act = [](void (WindowControl::*operation)()) {
    return [operation](WindowControl& window) {
      (window.*operation)();
      return Json();
    };
  };
  add(table, "minimize", act(&WindowControl::minimize));
  add(table, "toggle_maximize", act(&WindowControl::toggleMaximize));
  add(table, "internal_toggle_maximize", act(&WindowControl::toggleMaximize));
  add(table, "close", act(&WindowControl::requestClose));
  add(table, "hide", act(&WindowControl::hideWindow));
  add(table, "start_dragging", act(&WindowControl::startDragging));
  add(table, "is_maximized", [](WindowControl& window) { return Json(window.maximized()); });
  add(table, "is_minimized", [](WindowControl& window) { return Json(window.minimized()); });
  add(table, "is_visible", [](WindowControl& window) { return Json(window.visible()); });
  add(table, "is_focused", [](WindowControl& window) { return Json(window.focused()); });
  add(table, "title", [](WindowControl& window) { return Json(window.title()); });
  add(table, "scale_factor", [](WindowControl& window) { return Json(window.scaleFactor()); });
  add(table, "inner_size", [](WindowControl& window) { return sizeJson(window.innerSize()); });
  add(table, "outer_size", [](WindowControl& window) { return sizeJson(window.outerSize()); });
}

}  // namespace corvanta
