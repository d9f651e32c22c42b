#pragma once

#include <string>

namespace corvanta::keychain {

// What the Secret Service holds under one QtKeychain key, asked over D-Bus.
// libsecret answers a lookup of an item in a locked collection that no prompt
// could unlock as "nothing found"; this tells that case from a real absence.
enum class SecretServiceMatch {
  None,       // no item has these attributes, locked or not
  Unlocked,   // an unlocked item has them
  Locked,     // only locked items have them
  NoService,  // no Secret Service on the bus: another backend answered
  Failed,     // the service did not answer the search
};

SecretServiceMatch search_secret_service(const std::string& service, const std::string& user,
                                         std::string& error);

}  // namespace corvanta::keychain
