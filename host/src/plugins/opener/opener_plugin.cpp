/*
 * Registers the two opener commands, which pass a web, mail or phone address, or the folder of a
 * file, to the desktop. open_url asks openerAllows first, while reveal_item_in_dir makes its own
 * check on the path. Both run synchronously, keep no state and report a refusal or a failed
 * hand-over as an error text.
 */
#include "opener_plugin.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace corvanta {

using shell::Answer;
using shell::CommandContext;
using shell::Mode;
using shell::params;

bool openerAllows(const QString& url) {
  const QUrl parsed(url, QUrl::StrictMode);
  if (!parsed.isValid()) return false;
  const QString scheme = parsed.scheme();
  // These addresses have no host part, so they are accepted before the host check that applies to
  // web links.
  if (scheme == QLatin1String("mailto") || scheme == QLatin1String("tel")) return true;
  return (scheme == QLatin1String("https") || scheme == QLatin1String("http")) &&
         !parsed.host().isEmpty();
}

void addOpenerCommands(shell::CommandTable& table) {
  // "with" would name the program to open it with; the user's default is
  // the only one used, so it is read and set aside.
  table.add("plugin:opener|open_url", Mode::Sync,
            params<std::string, std::optional<std::string>>("url", "with"),
            [](CommandContext&, const std::string& url, const std::optional<std::string>&) {
              const QString address = QString::fromStdString(url);
              if (!openerAllows(address))
                return Answer::failure(
                    "plugin:opener|open_url: only http, https, mailto and tel addresses can be "
                    "opened");
              // Parsed with the same strict mode as in openerAllows, so the URL handed over is the
              // one that was judged.
              if (!QDesktopServices::openUrl(QUrl(address, QUrl::StrictMode)))
                return Answer::failure("plugin:opener|open_url: no application opened the address");
              return Answer::success();
            });
  table.add(
      "plugin:opener|reveal_item_in_dir", Mode::Sync, params<std::string>("path"),
      [](CommandContext&, const std::string& path) {
        const QFileInfo item(QString::fromStdString(path));
        // A relative path would depend on the process's working directory, so it is refused even
        // if it happens to exist there.
        if (!item.isAbsolute() || !item.exists())
          return Answer::failure("plugin:opener|reveal_item_in_dir: no such file: " + path);
        // The folder is shown, never the item itself opened or run.
        if (!QDesktopServices::openUrl(QUrl::fromLocalFile(item.absolutePath())))
          return Answer::failure("plugin:opener|reveal_item_in_dir: the folder could not be shown");
        return Answer::success();
      });
}

}  // namespace corvanta
