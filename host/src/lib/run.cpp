#include "run.h"

#include "alarms/alarm_state.h"
#include "app_config/capabilities.h"
#include "commands.h"
#include "config_thread.h"
#include "keychain/secret_service_store.h"
#include "launch_args.h"
#include "oauth_popup/sign_in_schemes.h"
#include "oauth_popup/sign_in_window_commands.h"
#include "platform/data_dir.h"
#include "plugins/deep_link/deep_link_plugin.h"
#include "plugins/dialog/dialog_plugin.h"
#include "plugins/opener/opener_plugin.h"
#include "plugins/process/process_plugin.h"
#include "plugins/single_instance/single_instance_plugin.h"
#include "plugins/window_state/window_state_plugin.h"
#include "purge.h"
#include "scene_graph_choice.h"
#include "setup.h"
#include "shell/asset_scheme.h"
#include "shell/served_images.h"
#include "shell/shell.h"
#include "sqlite/db_state.h"
#include "tcp/tcp_state.h"
#include "tray/default_window_icon.h"
#include "tray_badge/tray_badge_state.h"
#include "window_events.h"

#include <QApplication>
#include <QIcon>
#include <QPixmap>
#include <QProcess>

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

// The main window spends most of its life hidden in the tray, and its page
// syncs mail on timers there: the engine must not throttle a hidden page.
void keepHiddenPagesRunning() {
  QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
  for (const char* flag :
       {"--disable-background-timer-throttling", "--disable-renderer-backgrounding",
        "--disable-backgrounding-occluded-windows"}) {
    if (flags.contains(flag)) continue;
    if (!flags.isEmpty()) flags += ' ';
    flags += flag;
  }
  qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags);
}

QStringList processArguments(int argc, char** argv) {
  QStringList arguments;
  for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
  return arguments;
}

}  // namespace

int run(int argc, char** argv) {
  // Every argument as the system passed it, before Qt takes its own out.
  const QStringList arguments = processArguments(argc, argv);
  if (arguments.contains(QLatin1String(kPurgeLocalDataArg))) return run_purge();

  keepHiddenPagesRunning();
  shell::registerAppScheme();
  oauth::registerSignInSchemes();
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Corvanta"));
  QApplication::setDesktopFileName(QStringLiteral("com.corvanta"));
  QApplication::setWindowIcon(QIcon(QPixmap::fromImage(tray::default_window_icon())));
  // Closing the main window hides it; the process lives on until asked to quit.
  QApplication::setQuitOnLastWindowClosed(false);
  prefer_raster_scene_graph_on_software_gl();

  auto deepLinkPlugin = std::make_unique<DeepLinkPlugin>(arguments);
  DeepLinkPlugin* deepLinks = deepLinkPlugin.get();  // owned by the builder from here on

  // Both pages share one connection per database file; a page that goes away
  // gives back what it held.
  auto databases = std::make_shared<sqlite::DbState>();
  // Sockets, likewise, close with the page that opened them.
  auto sockets = std::make_shared<tcp::TcpState>();

  auto processPlugin = std::make_unique<ProcessPlugin>();
  ProcessPlugin* process = processPlugin.get();  // owned by the builder from here on
  auto windowStatePlugin =
      std::make_unique<WindowStatePlugin>(data_dir() / WindowStatePlugin::kFileName);
  WindowStatePlugin* windowState = windowStatePlugin.get();  // likewise
  auto dialogPlugin = std::make_unique<DialogPlugin>();
  const DialogPlugin* dialogs = dialogPlugin.get();  // likewise

  auto builder = std::make_unique<shell::ShellBuilder>();
  (*builder)
      .plugin(shell::PluginSlot::SingleInstance,
              std::make_unique<SingleInstancePlugin>(
                  platform::SingleInstance::defaultName(
                      QStringLiteral("com.corvanta"), QString::fromStdString(data_dir().string())),
                  arguments,
                  [deepLinks](shell::Shell& shell, const QStringList& handed, const QString&) {
                    on_second_instance(shell, *deepLinks, handed);
                  }))
      .plugin(shell::PluginSlot::DeepLink, std::move(deepLinkPlugin))
      .plugin(shell::PluginSlot::Process, std::move(processPlugin))
      .plugin(shell::PluginSlot::WindowState, std::move(windowStatePlugin))
      .plugin(shell::PluginSlot::Dialog, std::move(dialogPlugin))
      .manage(sockets)
      .manage(databases)
      // Stored images the pages load through the app scheme; the shell gives
      // each window's back when its page goes.
      .manage(std::make_shared<shell::ServedImages>())
      .manage(std::make_shared<alarms::AlarmState>())
      .manage(std::make_shared<tray_badge::TrayBadgeState>())
      .setup(
          [arguments, deepLinks](shell::Shell& shell) { setup_app(shell, arguments, *deepLinks); })
      .onPageReleased([databases, sockets](const std::string& window) {
        sockets->releaseWindow(window);
        databases->releaseWindow(window);
      })
      .onWindowEvent(
          [](shell::Shell& shell, shell::WebViewWindow& window, const shell::WindowEvent& event) {
            return on_main_window_event(shell, window, event);
          });

  const app_config::AppConfig config = buildConfigOnThread();
  QStringList schemes;
  for (const std::string& scheme : config.deepLinkSchemes)
    schemes << QString::fromStdString(scheme);
  deepLinks->configure(schemes);
  CommandDeps deps;
  deps.credentials = std::make_shared<keychain::SecretServiceStore>();
  deps.accessPolicy =
      std::make_shared<app_config::Capabilities>(app_config::applicationCapabilities());
  deps.signInWindows = addSignInWindowCommands;
  deps.deepLinks = [deepLinks](shell::CommandTable& table) { deepLinks->addCommands(table); };
  deps.opener = addOpenerCommands;
  deps.dialogs = [dialogs](shell::CommandTable& table) { dialogs->addCommands(table); };
  deps.process = [process](shell::CommandTable& table) { process->addCommands(table); };
  deps.windowState = [windowState](shell::CommandTable& table) { windowState->addCommands(table); };
  builder->commands(commandTable(deps));

  static const shell::AssetTable assets =
      shell::AssetTable::fromResources(QStringLiteral(":/page"));
  const int code = builder->run(shellConfig(config), assets);
  const bool restart = process->restartRequested();
  // The instance name and the open files go with the shell, before the next
  // instance looks for them.
  builder.reset();
  // Launch arguments are one-shot (a deep link, a compose request): the new
  // instance starts plainly.
  if (restart) QProcess::startDetached(QApplication::applicationFilePath(), {});
  return code;
}

}  // namespace corvanta
