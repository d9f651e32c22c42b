#pragma once

#include <optional>
#include <string>

namespace corvanta::shell {

// Which commands the page of each window may call. Asked before every call
// of a known command; a refusal is answered to the page and the command never
// runs.
class AccessPolicy {
 public:
  virtual ~AccessPolicy() = default;
  // The error text for the page, or nullopt when the call is allowed.
  virtual std::optional<std::string> refusal(const std::string& window,
                                             const std::string& command) const = 0;
};

}  // namespace corvanta::shell
