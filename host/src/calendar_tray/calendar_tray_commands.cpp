/*
 * Registers synchronous commands that act on the popover, the tray and the application. Two
 * helpers look up parts that may be absent, and the handlers skip those parts and still answer
 * success.
 */
#include "calendar_tray_commands.h"

#include "calendar_tray_handlers.h"
#include "tray/tray_state.h"

namespace corvanta {

using shell::Answer;
using shell::AppHandle;
using shell::CommandContext;
using shell::Mode;
using shell::params;

namespace {

void hidePopover(AppHandle& app) {
  if (shell::WindowControl* popover = app.windowControl(calendar_tray::kPopoverLabel))
    popover->hideWindow();
}

// get is reached only after has confirms the type, so without tray state the caller receives null.
const tray::TrayState* trayState(AppHandle& app) {
  return app.state().has<tray::TrayState>() ? &app.state().get<tray::TrayState>() : nullptr;
}

}  // namespace

void addCalendarTrayCommands(shell::CommandTable& table) {
  table.add("menubar_close", Mode::Sync, params<>(), [](CommandContext& context) {
    hidePopover(context.app);
    return Answer::success();
  });
  // The popover stays as it is: its page closes it right after this call.
  table.add("menubar_open_main", Mode::Sync, params<>(), [](CommandContext& context) {
    if (const tray::TrayState* trays = trayState(context.app)) trays->raiseMainWindow();
    // Sent even when there is no tray state through which to raise the main window.
    context.app.emitAll("tray-calendar", nullptr);
    return Answer::success();
  });
  table.add("menubar_quit", Mode::Sync, params<>(), [](CommandContext& context) {
    context.app.requestExit(0);
    return Answer::success();
  });
  table.add("set_calendar_tray_visible", Mode::Sync, params<bool>("visible"),
            [](CommandContext& context, bool visible) {
              if (const tray::TrayState* trays = trayState(context.app))
                if (tray::TrayIcon* icon = trays->icon(calendar_tray::kCalendarTrayId))
                  icon->setVisible(visible);
              // A popover left open would have lost the icon that toggles it, so hiding the icon
              // hides it too; showing the icon does not open it.
              if (!visible) hidePopover(context.app);
              return Answer::success();
            });
}

}  // namespace corvanta
