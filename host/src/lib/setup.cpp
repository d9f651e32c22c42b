#include "setup.h"

#include "alarms/alarm_state.h"
#include "default_mailer/mailto_registration.h"
#include "launch_args.h"
#include "platform/session_end.h"
#include "runtime_log.h"
#include "tray/desktop_trays.h"
#include "tray_badge/tray_badge_state.h"
#include "tray_badge/window_badge_display.h"
#include "window_events.h"

namespace corvanta {

void setup_app(shell::Shell& shell, const QStringList& arguments, const DeepLinkPlugin& deepLinks) {
  // The AppUserModelID's counterpart here is the desktop file name, set
  // before the application object was created.
  if (auto error = deepLinks.registerAll()) {
    append_runtime_log("deep-link",
                       "register_all FAILED — OAuth callback deep links (com.corvanta://) may not "
                       "route back to the app: " +
                           error->toStdString());
  } else {
    append_runtime_log("deep-link",
                       "register_all succeeded (corvanta:// + com.corvanta:// + mailto handlers)");
  }
  default_mailer::register_mailto_handler();
  // Started at login, the application lives in the tray until asked for.
  if (!arguments.contains(QLatin1String(kAutostartArg))) {
    if (shell::WebViewWindow* main = shell.window("main")) main->show();
  }
  tray::install_desktop_trays(shell);
  tray_badge::init_tray_badge(shell.state().get<tray_badge::TrayBadgeState>(),
                              [&shell]() -> QWidget* { return shell.window("main"); });
  alarms::start_alarms(shell.state().get<alarms::AlarmState>());
  // Logging out ends the process like the tray's Quit: the page finishes first.
  new platform::SessionEndWatcher(
      [&shell] {
        append_runtime_log("session", "the desktop session is ending; quitting");
        shell.requestExit(0);
      },
      &shell);
}

void on_second_instance(shell::Shell& shell, const DeepLinkPlugin& deepLinks,
                        const QStringList& arguments) {
  deepLinks.handOver(shell, arguments);
  route_launch_args(shell, arguments, [&shell] { raise_main_window(shell); });
}

}  // namespace corvanta
