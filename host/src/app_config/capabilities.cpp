/*
 * Decides which commands a window may call and builds the table behind that decision.
 * applicationCapabilities walks the static grant list and expands it into one set of full command
 * names per window label; the resulting Capabilities object answers refusal by looking a command
 * up in the set of its window. The lookup is an exact string match, so both sides must spell a
 * name the same way. An empty answer from refusal means the call may go ahead, and a text says why
 * it may not.
 */
#include "capabilities.h"

#include <vector>

namespace corvanta::app_config {

namespace {

// One plugin's row in the grant list. Commands are sorted into the three lists by the windows that
// may call them and are written without the plugin prefix, which wireName adds. The pointers own
// nothing, so the names must outlive the row, as string literals do.
struct PluginGrant {
  const char* plugin;
  std::vector<const char*> both;
  std::vector<const char*> mainOnly;
  std::vector<const char*> calendarOnly;
};

// Which plugin commands each page may call; anything not listed is refused.
const std::vector<PluginGrant>& pluginGrants() {
  // Built on the first call and shared by later ones. The fs row shows the split: its read
  // commands go to both windows, while copy_file, open and the write commands go to main alone.
  static const std::vector<PluginGrant> grants{
      {"app",
       {"bundle_type", "identifier", "name", "register_listener", "remove_listener",
        "supports_multiple_windows", "version", "shell_version"},
       {},
       {}},
      {"autostart", {}, {"disable", "enable", "is_enabled"}, {}},
      {"deep-link", {"get_current"}, {}, {}},
      {"dialog", {"message", "open", "save"}, {}, {}},
      {"event", {"emit", "emit_to", "listen", "unlisten"}, {}, {}},
      {"fs",
       {"exists", "mkdir", "read_dir", "read_file", "read_text_file", "read_text_file_lines",
        "read_text_file_lines_next"},
       {"copy_file", "open", "write", "write_file", "write_text_file"},
       {}},
      {"http",
       {},
       {"fetch", "fetch_cancel", "fetch_cancel_body", "fetch_read_body", "fetch_send"},
       {}},
      {"image", {"from_bytes", "from_path", "new", "rgba", "size"}, {}, {}},
      {"menu",
       {"append",
        "create_default",
        "get",
        "insert",
        "is_checked",
        "is_enabled",
        "items",
        "new",
        "popup",
        "prepend",
        "remove",
        "remove_at",
        "set_accelerator",
        "set_as_app_menu",
        "set_as_help_menu_for_nsapp",
        "set_as_window_menu",
        "set_as_windows_menu_for_nsapp",
        "set_checked",
        "set_enabled",
        "set_icon",
        "set_text",
        "text"},
       {},
       {}},
      {"notification",
       {"batch", "cancel", "check_permissions", "create_channel", "delete_channel", "get_active",
        "get_pending", "is_permission_granted", "list_channels", "notify", "permission_state",
        "register_action_types", "register_listener", "remove_active", "request_permission",
        "show"},
       {},
       {}},
      {"opener", {"open_url", "reveal_item_in_dir"}, {}, {}},
      {"path",
       {"basename", "dirname", "extname", "is_absolute", "join", "normalize", "resolve",
        "resolve_directory"},
       {},
       {}},
      {"process", {}, {"restart"}, {}},
      {"resources", {"close"}, {}, {}},
      {"sql", {"close", "execute", "load", "select"}, {}, {}},
      {"tray",
       {"get_by_id", "new", "remove_by_id", "set_icon", "set_icon_as_template",
        "set_icon_with_as_template", "set_menu", "set_show_menu_on_left_click", "set_temp_dir_path",
        "set_title", "set_tooltip", "set_visible"},
       {},
       {}},
      {"updater", {}, {"check", "download", "download_and_install", "install"}, {}},
      {"webview",
       {"get_all_webviews", "internal_toggle_devtools", "webview_position", "webview_size"},
       {},
       {}},
      {"window-state", {}, {"filename", "restore_state", "save_window_state"}, {}},
      {"window",
       {"activity_name",
        "available_monitors",
        "close",
        "current_monitor",
        "cursor_position",
        "get_all_windows",
        "inner_position",
        "inner_size",
        "internal_toggle_maximize",
        "is_always_on_top",
        "is_closable",
        "is_decorated",
        "is_enabled",
        "is_focused",
        "is_fullscreen",
        "is_maximizable",
        "is_maximized",
        "is_minimizable",
        "is_minimized",
        "is_resizable",
        "is_visible",
        "monitor_from_point",
        "outer_position",
        "outer_size",
        "primary_monitor",
        "scale_factor",
        "scene_identifier",
        "theme",
        "title"},
       {"minimize", "set_overlay_icon", "start_dragging", "toggle_maximize"},
       {"hide"}},
  };
  return grants;
}

// Plugin "fs" and command "exists" give "plugin:fs|exists", the form that refusal looks up.
std::string wireName(const char* plugin, const char* command) {
  return std::string("plugin:") + plugin + "|" + command;
}

}  // namespace

std::optional<std::string> Capabilities::refusal(const std::string& window,
                                                 const std::string& command) const {
  auto granted = grants_.find(window);
  // An unknown label is turned away before the command is examined, so such a window cannot reach
  // even the host commands let through below.
  if (granted == grants_.end())
    return "command " + command + " refused: the window \"" + window + "\" may call no command";
  // rfind with position 0 tests the prefix alone. A name without it passes unlisted for either
  // page, so a new host command needs no entry in the grant list.
  if (command.rfind("plugin:", 0) != 0) return std::nullopt;  // the page's own host commands
  if (granted->second.count(command)) return std::nullopt;
  return "command " + command + " not allowed in the window \"" + window + "\"";
}

Capabilities applicationCapabilities() {
  // Both labels get a key up front, since refusal treats a missing key as a window without rights;
  // an empty set would still leave the host commands open.
  Capabilities::Grants grants{{"main", {}}, {"calendar", {}}};
  for (const PluginGrant& grant : pluginGrants()) {
    for (const char* command : grant.both) {
      grants["main"].insert(wireName(grant.plugin, command));
      grants["calendar"].insert(wireName(grant.plugin, command));
    }
    for (const char* command : grant.mainOnly)
      grants["main"].insert(wireName(grant.plugin, command));
    // The window row lists hide here, so "plugin:window|hide" is accepted from calendar and
    // refused from main.
    for (const char* command : grant.calendarOnly)
      grants["calendar"].insert(wireName(grant.plugin, command));
  }
  return Capabilities(std::move(grants));
}

}  // namespace corvanta::app_config
