#pragma once

#include "chunk_manifest.h"
#include "credential_store.h"

#include <optional>
#include <string>

namespace corvanta::keychain {

// One value per name over a store whose entries are small: a value too big
// for one entry is split into chunk entries, and the main entry holds a
// manifest naming them. The main entry changes in a single write, so a reader
// never sees a manifest whose chunks are not all written. Error texts are the
// commands' own.
class ChunkedSecrets {
 public:
  struct Read {
    std::optional<std::string> value;  // none: no entry
    std::optional<std::string> error;
  };

  explicit ChunkedSecrets(CredentialStore& store) : store_(store) {}

  Read get(const std::string& account);
  // Each answers the error, or none on success.
  std::optional<std::string> set(const std::string& account, const std::string& secret);
  std::optional<std::string> remove(const std::string& account);

 private:
  std::optional<std::string> writeEntry(const std::string& user, const std::string& secret);
  std::optional<std::string> writeChunked(const std::string& account, const std::string& secret,
                                          const std::string& oldId);
  // The manifest in the main entry, when it can be read and its count is
  // within the cap; anything else counts as no earlier generation.
  std::optional<ChunkManifest> previousGeneration(const std::string& account);
  void deleteChunks(const std::string& account, const std::string& id, std::uint64_t count);

  CredentialStore& store_;
};

}  // namespace corvanta::keychain
