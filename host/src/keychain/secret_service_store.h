#pragma once

#include "credential_store.h"

#include <chrono>
#include <functional>

namespace QKeychain {
class Job;
}

namespace corvanta::keychain {

// The operating system's credential store through QtKeychain (the Secret
// Service here). QtKeychain's plaintext fallback stays off: with no store to
// reach, every operation fails instead of writing secrets to a file.
//
// QtKeychain jobs finish through an event loop. Each call runs its job on the
// process's one credential-store thread and blocks the caller until it ends,
// so the caller's event loop never turns meanwhile and no other command can
// run in the middle of this one. (One thread for every store: libsecret keeps
// its connection bound to the first thread that used it.)
class SecretServiceStore : public CredentialStore {
 public:
  explicit SecretServiceStore(std::chrono::milliseconds timeout = std::chrono::seconds(60));
  SecretServiceStore(const SecretServiceStore&) = delete;
  SecretServiceStore& operator=(const SecretServiceStore&) = delete;

  StoreRead read(const std::string& user) override;
  StoreChange write(const std::string& user, const std::string& secret) override;
  StoreChange remove(const std::string& user) override;

 private:
  struct Outcome;
  Outcome run(const std::function<QKeychain::Job*()>& makeJob);

  std::chrono::milliseconds timeout_;
};

}  // namespace corvanta::keychain
