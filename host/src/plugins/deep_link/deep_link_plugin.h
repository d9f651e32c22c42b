#pragma once

#include "shell/plugins.h"
#include "shell/shell.h"

#include <QStringList>

#include <memory>
#include <optional>

namespace corvanta {

// Deep links of the application's schemes: registered with the desktop at
// start, reported to the page for the first launch ("get_current") and
// delivered as "deep-link-open-url" when a later launch hands them over.
class DeepLinkPlugin : public shell::Plugin {
 public:
  explicit DeepLinkPlugin(QStringList launchArguments);

  // The configured schemes; set before the shell runs.
  void configure(QStringList schemes);
  // "get_current", answering the launch's URLs of the configured schemes.
  void addCommands(shell::CommandTable& table) const;

  // Registers every scheme; returns the error text on failure.
  std::optional<QString> registerAll() const;
  // Emits the URLs among `arguments` that belong to the schemes, if any.
  void handOver(shell::AppHandle& app, const QStringList& arguments) const;

  QStringList urlsIn(const QStringList& arguments) const;

 private:
  QStringList launchArguments_;
  QStringList schemes_;
};

}  // namespace corvanta
