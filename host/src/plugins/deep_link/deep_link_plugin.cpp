/*
 * Picks the deep links out of a command line and passes them to the page, either as the answer to
 * get_current or as an emitted event. Both routes filter through urlsIn, which tests against
 * schemes_, so configure has to run before the other methods are of use.
 */
#include "deep_link_plugin.h"

#include "platform/xdg_url_handlers.h"

#include <QCoreApplication>

namespace corvanta {

namespace {
shell::Json toJson(const QStringList& urls) {
  shell::Json list = shell::Json::array();
  for (const QString& url : urls) list.push_back(url.toStdString());
  return list;
}
}  // namespace

DeepLinkPlugin::DeepLinkPlugin(QStringList launchArguments)
    : launchArguments_(std::move(launchArguments)) {}

void DeepLinkPlugin::configure(QStringList schemes) { schemes_ = std::move(schemes); }

// The colon is part of the match and case counts: for "mailto", "mailto:x" is kept, "mailtox" and
// "MAILTO:x" are not.
QStringList DeepLinkPlugin::urlsIn(const QStringList& arguments) const {
  QStringList urls;
  for (const QString& argument : arguments)
    for (const QString& scheme : schemes_)
      if (argument.startsWith(scheme + ":")) {
        urls << argument;
        // Keeps an argument from being listed twice if a scheme is.
        break;
      }
  return urls;
}

void DeepLinkPlugin::addCommands(shell::CommandTable& table) const {
  // The URLs are filtered once, here, so a configure after this call does not change the answer.
  table.add("plugin:deep-link|get_current", shell::Mode::Sync, shell::params<>(),
            [urls = urlsIn(launchArguments_)](shell::CommandContext&) {
              return shell::Answer::success(urls.isEmpty() ? shell::Json() : toJson(urls));
            });
}

std::optional<QString> DeepLinkPlugin::registerAll() const {
  // "mailto" is declared but not claimed: becoming the default mail handler
  // is the user's choice, made in the settings.
  QStringList owned = schemes_;
  owned.removeAll(QStringLiteral("mailto"));
  return platform::registerUrlSchemeHandlers(
      QStringLiteral("com.corvanta"), QStringLiteral("Corvanta"),
      QCoreApplication::applicationFilePath(), schemes_, owned);
}

void DeepLinkPlugin::handOver(shell::AppHandle& app, const QStringList& arguments) const {
  const QStringList urls = urlsIn(arguments);
  if (!urls.isEmpty()) app.emitAll("deep-link-open-url", toJson(urls));
}

}  // namespace corvanta
