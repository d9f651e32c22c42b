/*
 * Keeps windows, bridges and viewers in maps of guarded pointers keyed by label, so an entry whose
 * object is gone reads as null. A page's command passes the gate made in openWindow and goes on to
 * the command table; events travel back over the same bridge. Leaving a page drops its served
 * images, waits for ordered work and then calls the release handler. ShellBuilder gathers plugins,
 * state and handlers, and its run() builds the shell, opens the windows, starts the plugins and
 * enters the event loop.
 */
#include "shell.h"

#include "asset_scheme.h"
#include "bridge.h"
#include "engine_downloads.h"
#include "served_image_gate.h"
#include "viewer_url.h"

#include <QApplication>
#include <QFile>

namespace corvanta::shell {

namespace {

// Returns a null string when the resource cannot be opened; openWindow installs the result without
// checking it.
QString webChannelScript() {
  QFile file(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(file.readAll());
}

}  // namespace

// ServedImages is looked up once, so it must be in the managed state before this runs. The command
// table and the state are held by reference and must outlive the shell.
Shell::Shell(ShellConfig config, const AssetTable& assets, const CommandTable& commands,
             ManagedState& state, WindowEventHandler onWindowEvent,
             PageReleasedHandler onPageReleased)
    : config_(std::move(config)),
      commands_(commands),
      state_(state),
      onWindowEvent_(std::move(onWindowEvent)),
      onPageReleased_(std::move(onPageReleased)),
      profile_(new QWebEngineProfile(QString::fromStdString(config_.profileName), this)),
      servedImages_(state.has<ServedImages>() ? &state.get<ServedImages>() : nullptr),
      schemeHandler_(new AssetSchemeHandler(assets, servedImages_, this)),
      exit_([this] { return announceTermination(); },
            [](int code) { QCoreApplication::exit(code); }) {
  // One named profile on disk: local storage survives restarts and is shared
  // by every application page.
  profile_->setPersistentStoragePath(config_.storagePath + QStringLiteral("/webview"));
  profile_->setCachePath(config_.storagePath + QStringLiteral("/webview-cache"));
  profile_->installUrlSchemeHandler(kAppScheme, schemeHandler_);
  acceptEngineDownloads(*profile_);
}

// Deleting a bridged window here still runs its release, because the destroyed connections and all
// members are alive until this body ends.
Shell::~Shell() {
  // Pages must go before the profile they live in.
  for (auto& [label, window] : windows_) delete window.data();
  windows_.clear();
  // A viewer going away takes itself out of the map: delete from a copy.
  std::map<std::string, QPointer<ViewerWindow>> viewers;
  // After the swap, each destroyed handler erases from an empty viewers_, which leaves the loop's
  // iterators valid.
  viewers.swap(viewers_);
  for (auto& [label, viewer] : viewers) delete viewer.data();
  runtime_.drain();
}

void Shell::emitAll(const std::string& event, const Json& payload) {
  for (auto& [label, bridge] : bridges_)
    if (bridge) bridge->emitEvent(event, payload);
}

// An event for a label without a live bridge is dropped. Entries stay in bridges_ after the bridge
// has died with its page, hence the null check.
void Shell::emitTo(const std::string& windowLabel, const std::string& event, const Json& payload) {
  auto found = bridges_.find(windowLabel);
  if (found != bridges_.end() && found->second) found->second->emitEvent(event, payload);
}

// A "main" window missing from bridgedWindows has no bridge and so counts as no page to wait for.
bool Shell::announceTermination() {
  auto main = bridges_.find("main");
  if (main == bridges_.end() || !main->second) return false;
  main->second->emitEvent("terminate", nullptr);
  return true;
}

void Shell::requestExit(int code) { exit_.request(code); }

void Shell::pageDrained(const std::string& windowLabel) {
  if (windowLabel == "main") exit_.pageDrained();
}

// Closed windows delete themselves but keep their map entry, so a closed label and an unknown one
// both give nullptr.
WebViewWindow* Shell::window(const std::string& label) const {
  auto found = windows_.find(label);
  return found == windows_.end() ? nullptr : found->second.data();
}

ViewerWindow* Shell::viewer(const std::string& label) const {
  auto found = viewers_.find(label);
  return found == viewers_.end() ? nullptr : found->second.data();
}

// Labels come in the map's text order, so "viewer-10" precedes "viewer-2".
std::vector<std::string> Shell::viewerLabels() const {
  std::vector<std::string> labels;
  for (const auto& [label, viewer] : viewers_)
    if (viewer) labels.push_back(label);
  return labels;
}

void Shell::openViewer(const WebViewWindow& opener, QWebEngineNewWindowRequest& request) {
  if (!isAppUrl(opener.appPage().url()) || !isAppBlobUrl(request.requestedUrl())) return;
  // Numbers are not reused, so erasing by label in the destroyed handler cannot hit a newer
  // viewer.
  const std::string label = "viewer-" + std::to_string(++viewersOpened_);
  auto* viewer = new ViewerWindow(label, profile_);
  viewers_[label] = viewer;
  connect(viewer, &QObject::destroyed, this, [this, label] { viewers_.erase(label); });
  request.openIn(&viewer->viewerPage());
  viewer->show();
}

// Runs for each command and reads the page's current address, so a bridged window loses access
// while it shows a foreign page. An empty result means allowed.
std::optional<std::string> Shell::refusal(const WebViewWindow& window,
                                          const std::string& command) const {
  if (!config_.bridgedWindows.count(window.label()) || !isAppUrl(window.appPage().url()))
    return "command " + command + " refused: the caller is not one of the application's pages";
  return std::nullopt;
}

WebViewWindow& Shell::openWindow(const WindowSpec& spec) {
  // An immediate delete runs the old page's release before the new window takes the label; a
  // deferred one would release what the new page holds.
  if (WebViewWindow* previous = window(spec.label)) delete previous;

  auto handler = [this](WebViewWindow& window, const WindowEvent& event) {
    return onWindowEvent_ ? onWindowEvent_(*this, window, event) : false;
  };
  auto* window = new WebViewWindow(spec, profile_, std::move(handler));
  windows_[spec.label] = window;

  if (config_.bridgedWindows.count(spec.label)) {
    QPointer<WebViewWindow> caller(window);
    auto gate = [this, caller](const std::string& command) -> std::optional<std::string> {
      if (!caller) return "command " + command + " refused: the calling window is gone";
      return refusal(*caller, command);
    };
    auto dispatch = [this, label = spec.label](const std::string& command, ArgsText argsJson,
                                               std::shared_ptr<ChannelSink> channels,
                                               std::function<void(const Answer&)> respond) {
      Invocation invocation{command, nullptr, label, std::move(channels), std::move(respond)};
      commands_.call(*this, runtime_, std::move(invocation), std::move(argsJson));
    };
    auto* bridge = new Bridge(std::move(gate), std::move(dispatch));
    window->attachBridge(bridge);
    bridges_[spec.label] = bridge;
    connect(&window->appPage(), &QWebEnginePage::loadStarted, bridge, &Bridge::forgetParts);
    window->addInitScript(QStringLiteral("qwebchannel"), webChannelScript());
    connect(&window->appPage(), &QWebEnginePage::newWindowRequested, this,
            [this, opener = QPointer<WebViewWindow>(window)](QWebEngineNewWindowRequest& request) {
              if (opener) openViewer(*opener, request);
            });
    // The scheme handler serves the whole shared profile and is given no window label, so each
    // page gets its own gate that carries one.
    if (servedImages_)
      window->appPage().setUrlRequestInterceptor(
          new ServedImageGate(spec.label, *servedImages_, &window->appPage()));
    // The page's statements still queued run first: one that opens a
    // transaction must not land after the release, inside the next page's turn.
    auto release = [this](const std::string& label) {
      if (servedImages_) servedImages_->releaseWindow(label);
      // Without a handler there is nothing to order against, so the wait is skipped too.
      if (!onPageReleased_) return;
      runtime_.waitForOrdered();
      onPageReleased_(label);
    };
    // Every load after the first leaves the previous page behind.
    auto loads = std::make_shared<int>(0);
    connect(&window->appPage(), &QWebEnginePage::loadStarted, this,
            [release, loads, label = spec.label] {
              // The count is read before it rises: the first load sees 0 and releases nothing, the
              // second sees 1 and releases.
              if ((*loads)++ > 0) release(label);
            });
    // The label is captured because the window's own members are already gone when destroyed is
    // emitted.
    connect(window, &QObject::destroyed, this, [release, label = spec.label] { release(label); });
  }
  // Loading comes last so that the script, gate and signal connections are in place for the first
  // page.
  window->load(spec.url);
  if (spec.visible) window->show();
  return *window;
}

ShellBuilder& ShellBuilder::plugin(PluginSlot slot, std::unique_ptr<Plugin> plugin) {
  plugins_.add(slot, std::move(plugin));
  return *this;
}

ShellBuilder& ShellBuilder::setup(SetupHook hook) {
  setup_ = std::move(hook);
  return *this;
}

// Replaces the whole table, including commands already added through commandTable().
ShellBuilder& ShellBuilder::commands(CommandTable table) {
  commands_ = std::move(table);
  return *this;
}

ShellBuilder& ShellBuilder::onWindowEvent(WindowEventHandler handler) {
  onWindowEvent_ = std::move(handler);
  return *this;
}

ShellBuilder& ShellBuilder::onPageReleased(PageReleasedHandler handler) {
  onPageReleased_ = std::move(handler);
  return *this;
}

int ShellBuilder::run(ShellConfig config, const AssetTable& assets) {
  // Plugins go first: they may still add commands or state, or ask for an exit before any window
  // exists.
  plugins_.installAll(*this);
  if (exitBeforeStart_) return *exitBeforeStart_;
  // Copied because config is moved into the shell on the next line.
  std::vector<WindowSpec> windows = config.windows;
  Shell shell(std::move(config), assets, commands_, state_, onWindowEvent_, onPageReleased_);
  for (const WindowSpec& spec : windows) shell.openWindow(spec);
  plugins_.startAll(shell);
  if (setup_) setup_(shell);
  return QApplication::exec();
}

}  // namespace corvanta::shell
