#pragma once

#include "shell/access_policy.h"

#include <map>
#include <set>
#include <string>

namespace corvanta::app_config {

// The resolved capabilities of the application's two pages. Their own host
// commands are always allowed; a shell or plugin command ("plugin:" + plugin
// + "|" + command) only where it is listed for that window. Other windows
// (the sign-in and captcha popups) may call nothing.
class Capabilities : public shell::AccessPolicy {
 public:
  // window label -> allowed "plugin:<plugin>|<command>" names
  using Grants = std::map<std::string, std::set<std::string>>;

  explicit Capabilities(Grants grants) : grants_(std::move(grants)) {}

  std::optional<std::string> refusal(const std::string& window,
                                     const std::string& command) const override;

  bool allows(const std::string& window, const std::string& command) const {
    return !refusal(window, command);
  }

 private:
  Grants grants_;
};

// The application's capabilities as configured at build time.
Capabilities applicationCapabilities();

}  // namespace corvanta::app_config
