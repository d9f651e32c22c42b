#include "run.h"

#include "commands.h"
#include "config_thread.h"
#include "data_dir.h"
#include "setup.h"
#include "shell/asset_scheme.h"
#include "shell/shell.h"

#include <QApplication>

namespace corvanta {

namespace {

shell::ShellConfig shellConfig(const app_config::AppConfig& config) {
  shell::ShellConfig shellConfig;
  shellConfig.profileName = "corvanta";
  shellConfig.storagePath = QString::fromStdString(data_dir().string());
  shellConfig.windows = config.windows;
  shellConfig.bridgedWindows = {"main", "calendar"};
  return shellConfig;
}

}  // namespace

int run(int argc, char** argv) {
  shell::registerAppScheme();
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Corvanta"));
  QApplication::setDesktopFileName(QStringLiteral("com.corvanta"));
  const QStringList arguments = QApplication::arguments();

  // Plugins join through ShellBuilder::plugin; PluginSlot fixes their order.
  shell::ShellBuilder builder;
  builder.setup([arguments](shell::Shell& shell) { setup_app(shell, arguments); })
      .commands(commandTable());

  const app_config::AppConfig config = buildConfigOnThread();
  static const shell::AssetTable assets =
      shell::AssetTable::fromResources(QStringLiteral(":/page"));
  return builder.run(shellConfig(config), assets);
}

}  // namespace corvanta
