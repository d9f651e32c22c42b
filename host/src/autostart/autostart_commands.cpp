/*
 * Exposes the start-at-login setting as two synchronous commands, one that reads it and one that
 * sets it. Each call builds its own registry object over the user's file and a short-lived
 * LoginStart on top, so the handlers share no state. Error texts from below become failure
 * answers.
 */
#include "lib/commands.h"
#include "login_start.h"
#include "platform/current_executable.h"
#include "platform/ini_registry.h"
#include "platform/utf8_path.h"

#include <QByteArray>

namespace corvanta {

using shell::CommandContext;
using shell::Mode;
using shell::params;

void addAutostartCommands(shell::CommandTable& table) {
  table.add("win_autostart_is_enabled", Mode::Sync, params<>(), [](CommandContext&) {
    platform::IniRegistry registry(platform::userRegistryFile());
    auto enabled = autostart::LoginStart(registry, autostart::userAutostartEntry()).enabled();
    if (auto* error = std::get_if<std::string>(&enabled)) return shell::Answer::failure(*error);
    return shell::Answer::success(std::get<bool>(enabled));
  });
  table.add("win_autostart_set_enabled", Mode::Sync, params<bool>("enabled"),
            [](CommandContext&, bool enabled) {
              platform::IniRegistry registry(platform::userRegistryFile());
              autostart::LoginStart loginStart(registry, autostart::userAutostartEntry());
              // Turning off is handled first because it needs no executable path, so a failed path
              // lookup cannot block it.
              if (!enabled) {
                if (auto error = loginStart.disable()) return shell::Answer::failure(*error);
                return shell::Answer::success();
              }
              auto executable = platform::currentExecutable();
              if (auto* error = std::get_if<std::string>(&executable))
                return shell::Answer::failure("current_exe: " + *error);
              const std::string path = path_to_utf8(std::get<std::filesystem::path>(executable));
              // enable converts the path to a QString, which replaces invalid bytes, and the
              // desktop entry would then name a different file.
              if (!QByteArray::fromStdString(path).isValidUtf8())
                return shell::Answer::failure("current exe path is not valid UTF-8");
              if (auto error = loginStart.enable(path)) return shell::Answer::failure(*error);
              return shell::Answer::success();
            });
}

}  // namespace corvanta
