#pragma once

#include "credential_store.h"

#include <filesystem>

namespace corvanta::keychain {

// A credential store in one JSON file ({"<user>": "<secret>", ...}), for
// tests and the bridge harness only: the shipped application never builds
// one. Its modes stand in for an operating-system store that refuses writes
// or cannot be reached at all, with the same answers a real one gives.
class FileCredentialStore : public CredentialStore {
 public:
  enum class Mode {
    Normal,
    ReadOnly,  // reads work; every write and removal is refused
    Locked,    // every operation fails, as a locked or missing keyring does
  };

  explicit FileCredentialStore(std::filesystem::path path, Mode mode = Mode::Normal);

  StoreRead read(const std::string& user) override;
  StoreChange write(const std::string& user, const std::string& secret) override;
  StoreChange remove(const std::string& user) override;

 private:
  std::filesystem::path path_;
  Mode mode_;
};

}  // namespace corvanta::keychain
