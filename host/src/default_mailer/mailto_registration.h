#pragma once

#include "platform/registry.h"

#include <QString>

#include <ostream>
#include <string>
#include <vector>

namespace corvanta::default_mailer {

// The programmatic identifier the user's choice of mail handler names.
inline constexpr const char* kProgId = "Corvanta.Mailto";

// One value of the mail-handler registration.
struct RegistrationValue {
  std::string key;
  std::string name;  // empty: the key's default value
  std::string data;
};

// The six values, in the order they are written, for `executable`.
std::vector<RegistrationValue> registrationValues(const std::string& executable);

// Writes the registration for `executable`: the registry values, and the
// desktop entry "Corvanta.Mailto.desktop" in `applicationsFolder` that makes
// the application a "mailto" handler on this desktop. It offers itself
// only: the user's default stays the user's choice. Each failure is one
// "[mailto-reg]" line on `diagnostics`; the remaining writes go on.
void writeRegistration(platform::Registry& registry, const QString& applicationsFolder,
                       const std::string& executable, std::ostream& diagnostics);

// The start-up step: registers the running executable, in the user's
// registry and applications folder; problems are printed on standard error.
void register_mailto_handler();

}  // namespace corvanta::default_mailer
