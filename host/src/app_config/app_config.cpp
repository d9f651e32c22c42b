/*
 * Fills in the fixed configuration: one main window, the link schemes, and the publisher and
 * updater values from the build settings.
 */
#include "app_config.h"

#include "app_config/build_settings.h"

namespace corvanta::app_config {

AppConfig build_context() {
  AppConfig config;
  config.productName = "Corvanta";
  config.version = "1.3.6";
  config.identifier = "com.corvanta";
  shell::WindowSpec main;
  main.label = "main";
  main.url = "index.html";
  main.title = "Corvanta";
  main.width = 1280;
  main.height = 840;
  main.minWidth = 900;
  main.minHeight = 600;
  main.decorations = false;
  config.windows.push_back(main);
  config.deepLinkSchemes = {"com.corvanta", "corvanta", "mailto"};
  config.publisher = build_settings::kPublisher;
  // Filled by position: endpoints, public key, install mode. Swapping the two string fields in the
  // struct would still compile and mix them up.
  config.updater = {{build_settings::kUpdateEndpoint},
                    build_settings::kUpdatePublicKey,
                    build_settings::kUpdateInstallMode};
  return config;
}

}  // namespace corvanta::app_config
