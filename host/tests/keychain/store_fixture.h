#pragma once

#include "keychain/credential_store.h"
#include "shell/dispatcher.h"
#include "support/temp_dir.h"

#include <memory>
#include <optional>
#include <string>

namespace corvanta::testing {

// Which credential store a suite runs against. The Secret Service runs only
// where CORVANTA_SECRET_SERVICE_TEST names the session the wrapper script set
// up ("available", "absent" or "locked"); elsewhere its tests are skipped.
enum class StoreKind { File, SecretService };

std::string storeKindName(StoreKind kind);

// The Secret Service session this process runs in, or none outside the
// wrapper script.
std::optional<std::string> secretServiceSession();

// A store of `kind` with the keychain commands over it, and names unique to
// this test, so runs against one real keyring never meet.
class KeychainFixture {
 public:
  explicit KeychainFixture(StoreKind kind);

  keychain::CredentialStore& store() { return *store_; }
  std::string name(const std::string& suffix) const { return prefix_ + suffix; }

  shell::Answer get(const std::string& account);
  shell::Answer set(const std::string& account, const std::string& secret);
  shell::Answer remove(const std::string& account);
  shell::Answer removeAll();

 private:
  shell::Answer call(const std::string& command, const shell::Json& args);

  TempDir dir_;
  std::shared_ptr<keychain::CredentialStore> store_;
  shell::CommandTable table_;
  std::string prefix_;
};

}  // namespace corvanta::testing
