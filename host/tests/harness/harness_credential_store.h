#pragma once

#include "keychain/credential_store.h"

#include <memory>
#include <string>

namespace corvanta::testing {

// The credential store the harness serves the keychain commands over, chosen
// by CORVANTA_HARNESS_CREDENTIAL_STORE (read by the harness only; the
// application always uses the operating system's store):
//   "secret-service"          the real Secret Service on the session bus
//   "file:<path>"             a file-backed store
//   "file-readonly:<path>"    the same, refusing every write and removal
//   "file-locked:<path>"      the same, failing every operation
// Unset: a file-backed store "credentials.json" beside the data directory, so
// each harness with its own LOCALAPPDATA has its own. Answers none, with
// `error` set, for a value it does not know.
std::shared_ptr<keychain::CredentialStore> harnessCredentialStore(std::string& error);

}  // namespace corvanta::testing
