#pragma once

#include "shell/window_spec.h"

#include <string>
#include <vector>

namespace corvanta::app_config {

// The application configuration fixed at build time and handed to the shell.
struct AppConfig {
  std::string productName;
  std::string version;
  std::string identifier;  // bundle id, also the AppUserModelID
  std::vector<shell::WindowSpec> windows;
  std::vector<std::string> deepLinkSchemes;  // registered with the desktop at start
  std::string publisher;

  struct Updater {
    std::vector<std::string> endpoints;  // the update manifest
    std::string publicKey;               // verifies downloaded packages
    std::string installMode;             // how the installer runs
  } updater;
};

// Builds the configuration; start-up runs it on its own thread.
AppConfig build_context();

}  // namespace corvanta::app_config
