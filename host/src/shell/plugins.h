#pragma once

#include <map>
#include <memory>

namespace corvanta::shell {

class Shell;
class ShellBuilder;

// The shell's plugins, in the order they are installed. A plugin is added to
// its slot wherever it is built; installation always follows this order.
enum class PluginSlot {
  SingleInstance,
  DeepLink,
  Opener,
  Http,
  Notification,
  Dialog,
  FileSystem,
  Updater,
  Process,
  Autostart,
  Sql,
  WindowState,
};

class Plugin {
 public:
  virtual ~Plugin() = default;
  // Adds the plugin's state and hooks to the shell being built; its commands
  // are added with every other family, in the command table.
  virtual void install(ShellBuilder&) {}
  // Runs once the shell and its configured windows exist, before setup.
  virtual void started(Shell&) {}
};

class PluginList {
 public:
  // Replaces any plugin already in `slot`.
  void add(PluginSlot slot, std::unique_ptr<Plugin> plugin) { plugins_[slot] = std::move(plugin); }

  void installAll(ShellBuilder& builder) {
    for (auto& [slot, plugin] : plugins_) plugin->install(builder);
  }
  void startAll(Shell& shell) {
    for (auto& [slot, plugin] : plugins_) plugin->started(shell);
  }

 private:
  std::map<PluginSlot, std::unique_ptr<Plugin>> plugins_;  // ordered by slot
};

}  // namespace corvanta::shell
