#pragma once

#include <optional>
#include <string>

namespace corvanta::keychain {

// The limits of one Windows credential, checked here on every platform so a
// value that works on one machine works on all. Each answers the reason a
// name or a value is refused, or none.

// Opening an entry: the user name, and the target name "<user>.<service>".
std::optional<std::string> entry_name_error(const std::string& user);

// Writing an entry: the secret as UTF-16 must fit one credential.
std::optional<std::string> entry_secret_error(const std::string& secret);

}  // namespace corvanta::keychain
