/*
 * Recognises launch arguments and emits an event for each match, in the order given. Arguments
 * that match nothing are skipped, and the main window is raised after the events are emitted.
 */
#include "launch_args.h"

#include <cstring>

namespace corvanta {

bool isDeepLinkArgument(const QString& argument) {
  return argument.startsWith(QLatin1String("corvanta://")) ||
         argument.startsWith(QLatin1String("com.corvanta://")) ||
         argument.startsWith(QLatin1String("mailto:"));
}

void route_launch_args(shell::AppHandle& app, const QStringList& arguments,
                       const std::function<void()>& raiseMainWindow) {
  // Looked up in the whole list first, so the flag holds back the raise wherever it stands.
  const bool autostart = arguments.contains(QLatin1String(kAutostartArg));
  for (const QString& argument : arguments) {
    if (isDeepLinkArgument(argument)) {
      app.emitAll("dbus-open-url", {{"url", argument.toStdString()}});
    } else if (argument == QLatin1String(kComposeArg)) {
      app.emitAll("tray-compose", nullptr);
    } else if (argument.startsWith(QLatin1String(kEventArgPrefix))) {
      // "--event=42" gives the eventId "42"; a bare "--event=" gives an empty one.
      app.emitAll("open-event",
                  {{"eventId", argument.mid(int(std::strlen(kEventArgPrefix))).toStdString()}});
    }
  }
  if (!autostart && raiseMainWindow) raiseMainWindow();
}

}  // namespace corvanta
