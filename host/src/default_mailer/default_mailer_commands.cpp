#include "lib/commands.h"
#include "mailto_registration.h"
#include "platform/xdg_url_handlers.h"

#include <QProcess>

namespace corvanta {

using shell::CommandContext;
using shell::Mode;
using shell::params;

void addDefaultMailerCommands(shell::CommandTable& table) {
  // The user's choice of "mailto" handler lives in the desktop's default
  // applications; this program only reads it.
  table.add("win_is_default_mailer", Mode::Sync, params<>(), [](CommandContext&) {
    const platform::SchemeHandlerChoice choice =
        platform::defaultSchemeHandler(QStringLiteral("mailto"));
    if (choice.error)
      return shell::Answer::failure("open UserChoice key: " + choice.error->toStdString());
    return shell::Answer::success(choice.desktopEntry &&
                                  *choice.desktopEntry ==
                                      QString::fromLatin1(default_mailer::kProgId) + ".desktop");
  });
  // Sets this program as the default through the desktop's own tool. Started
  // detached: the event loop never waits for it, and the page asks
  // `win_is_default_mailer` afterwards.
  table.add("win_make_default_mailer", Mode::Sync, params<>(), [](CommandContext&) {
    QProcess tool;
    tool.setProgram(QStringLiteral("xdg-mime"));
    tool.setArguments({QStringLiteral("default"),
                       QString::fromLatin1(default_mailer::kProgId) + ".desktop",
                       QStringLiteral("x-scheme-handler/mailto")});
    tool.setStandardOutputFile(QProcess::nullDevice());
    tool.setStandardErrorFile(QProcess::nullDevice());
    if (!tool.startDetached())
      return shell::Answer::failure("spawn ms-settings: " + tool.errorString().toStdString());
    return shell::Answer::success(true);
  });
}

}  // namespace corvanta
