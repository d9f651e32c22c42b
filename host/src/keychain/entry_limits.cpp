/*
 * Checks names and secrets against fixed limits, measured in UTF-16 because the stored text is
 * UTF-8 and its byte length would give other numbers. Each check returns the reason for a refusal,
 * so an engaged result means "not allowed".
 */
#include "entry_limits.h"

#include "credential_store.h"
#include "utf16.h"

#include <cstddef>

namespace corvanta::keychain {

namespace {

constexpr std::size_t kMaxUserNameUnits = 513;
constexpr std::size_t kMaxTargetNameUnits = 32767;
constexpr std::size_t kMaxSecretBytes = 2560;

// utf16_size counts bytes, and a UTF-16 unit has two.
std::size_t utf16Units(const std::string& text) { return utf16_size(text) / 2; }

}  // namespace

std::optional<std::string> entry_name_error(const std::string& user) {
  const std::size_t userUnits = utf16Units(user);
  if (userUnits > kMaxUserNameUnits)
    return "user name of " + std::to_string(userUnits) + " characters is longer than " +
           std::to_string(kMaxUserNameUnits);
  // The 1 is the dot between user and service. The longest allowed user gives 513 + 1 + 21 = 535
  // units.
  const std::size_t targetUnits = userUnits + 1 + utf16Units(kServiceName);
  if (targetUnits > kMaxTargetNameUnits)
    return "target name of " + std::to_string(targetUnits) + " characters is longer than " +
           std::to_string(kMaxTargetNameUnits);
  return std::nullopt;
}

std::optional<std::string> entry_secret_error(const std::string& secret) {
  const std::size_t bytes = utf16_size(secret);
  if (bytes > kMaxSecretBytes)
    return "secret of " + std::to_string(bytes) + " bytes is larger than " +
           std::to_string(kMaxSecretBytes);
  return std::nullopt;
}

}  // namespace corvanta::keychain
