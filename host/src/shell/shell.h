#pragma once

#include "app_handle.h"
#include "assets.h"
#include "async_runtime.h"
#include "dispatcher.h"
#include "orderly_exit.h"
#include "plugins.h"
#include "served_images.h"
#include "viewer_window.h"
#include "webview_window.h"
#include "window_spec.h"

#include <QObject>
#include <QPointer>
#include <QWebEngineNewWindowRequest>
#include <QWebEngineProfile>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace corvanta::shell {

class AssetSchemeHandler;

// What the shell needs of the application's configuration.
struct ShellConfig {
  std::string profileName;               // the persistent web profile
  QString storagePath;                   // where that profile keeps its data
  std::vector<WindowSpec> windows;       // created when the event loop starts
  std::set<std::string> bridgedWindows;  // labels whose pages may call commands
};

class Shell;
using SetupHook = std::function<void(Shell&)>;
// Returns true to prevent the event's default action.
using WindowEventHandler = std::function<bool(Shell&, WebViewWindow&, const WindowEvent&)>;
// Told when the page of a window is left behind: it reloads, navigates or its
// window goes away. What that page held open on the host is released.
using PageReleasedHandler = std::function<void(const std::string& windowLabel)>;

// The running desktop shell: windows keyed by label over one persistent web
// profile, the command bridge, host-to-page events and managed state.
class Shell : public QObject, public AppHandle {
  Q_OBJECT

 public:
  Shell(ShellConfig config, const AssetTable& assets, const CommandTable& commands,
        ManagedState& state, WindowEventHandler onWindowEvent,
        PageReleasedHandler onPageReleased = nullptr);
  ~Shell() override;

  ManagedState& state() override { return state_; }
  void emitAll(const std::string& event, const Json& payload) override;
  void emitTo(const std::string& windowLabel, const std::string& event,
              const Json& payload) override;
  // The main page is told "terminate" first and the process exits once it
  // drained, at most OrderlyExit::kGraceMs later.
  void requestExit(int code) override;
  void pageDrained(const std::string& windowLabel) override;
  WindowControl* windowControl(const std::string& label) override { return window(label); }

  // The open window with `label`, or nullptr.
  WebViewWindow* window(const std::string& label) const;
  // Opens a window; one already open under the same label is closed first.
  WebViewWindow& openWindow(const WindowSpec& spec);
  QWebEngineProfile& profile() const { return *profile_; }
  // The open viewer window with `label` ("viewer-1", "viewer-2", ...), or nullptr.
  ViewerWindow* viewer(const std::string& label) const;
  std::vector<std::string> viewerLabels() const;

 private:
  std::optional<std::string> refusal(const WebViewWindow& window, const std::string& command) const;
  // Tells the main page the process is quitting; false when there is no page to wait for.
  bool announceTermination();
  // Shows an object the page of `opener` asked to open in a new window; a
  // request from any other page, or for any other address, opens nothing.
  void openViewer(const WebViewWindow& opener, QWebEngineNewWindowRequest& request);

  ShellConfig config_;
  const CommandTable& commands_;
  ManagedState& state_;
  WindowEventHandler onWindowEvent_;
  PageReleasedHandler onPageReleased_;
  AsyncRuntime runtime_;
  QWebEngineProfile* profile_;
  ServedImages* servedImages_;  // from the managed state, when it holds them
  AssetSchemeHandler* schemeHandler_;
  std::map<std::string, QPointer<WebViewWindow>> windows_;
  std::map<std::string, QPointer<class Bridge>> bridges_;
  std::map<std::string, QPointer<ViewerWindow>> viewers_;
  int viewersOpened_ = 0;
  OrderlyExit exit_;
};

// Builds the shell the way start-up describes it: plugins in their order,
// managed state, then the setup hook, the commands and the window-event
// handler; `run` then starts the event loop.
class ShellBuilder {
 public:
  ShellBuilder& plugin(PluginSlot slot, std::unique_ptr<Plugin> plugin);
  template <typename T>
  ShellBuilder& manage(std::shared_ptr<T> value) {
    state_.manage(std::move(value));
    return *this;
  }
  ShellBuilder& setup(SetupHook hook);
  ShellBuilder& commands(CommandTable table);
  ShellBuilder& onWindowEvent(WindowEventHandler handler);
  ShellBuilder& onPageReleased(PageReleasedHandler handler);

  // Plugins add their own commands here while they are installed.
  CommandTable& commandTable() { return commands_; }
  ManagedState& state() { return state_; }
  // Called by a plugin that ends the process before the shell starts (a
  // launch that handed its arguments to the running instance).
  void exitBeforeStart(int code) { exitBeforeStart_ = code; }

  // Creates the configured windows, runs the setup hook once and then the
  // event loop; returns the exit code. A QApplication must exist.
  int run(ShellConfig config, const AssetTable& assets);

 private:
  PluginList plugins_;
  ManagedState state_;
  SetupHook setup_;
  CommandTable commands_;
  WindowEventHandler onWindowEvent_;
  PageReleasedHandler onPageReleased_;
  std::optional<int> exitBeforeStart_;
};

}  // namespace corvanta::shell
