#pragma once

#include "credential_store.h"
#include "shell/dispatcher.h"

#include <memory>

namespace corvanta::keychain {

// The one name the page keeps all its secrets under; "keychain_remove_all"
// and the local-data purge remove it with its chunks.
inline constexpr const char* kSecretBagName = "corvanta:vault-bag-v1";

// "keychain_get", "keychain_set", "keychain_remove", "keychain_remove_all"
// over `store`, which the caller chose (the operating system's store in the
// application). Secrets appear in no log line and no error text.
void addKeychainCommands(shell::CommandTable& table, std::shared_ptr<CredentialStore> store);

}  // namespace corvanta::keychain
