#include "desktop_trays.h"

#include "calendar_tray/calendar_tray.h"
#include "lib/optional_part.h"
#include "lib/window_events.h"
#include "main_tray.h"
#include "tray_state.h"

#include <QPointer>

namespace corvanta::tray {

void install_desktop_trays(shell::Shell& shell) {
  QPointer<shell::Shell> app(&shell);
  auto trays = std::make_shared<TrayState>([app] {
    if (app) raise_main_window(*app);
  });
  shell.state().manage(trays);
  run_optional_part("tray", "tray", [&] { return build_main_tray(shell, *trays); });
  run_optional_part("calendar_tray", "calendar tray",
                    [&] { return calendar_tray::init_calendar_tray(shell, *trays); });
}

}  // namespace corvanta::tray
