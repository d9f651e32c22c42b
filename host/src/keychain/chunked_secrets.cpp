/*
 * Stores values of varying size in a store with small entries. A short value goes straight into
 * the main entry; a longer one is written as chunks under a fresh id, followed by a manifest in
 * the main entry. Reading starts at the main entry and follows the manifest if there is one.
 * Because the main entry is the only record of which chunks belong to a value, set and remove read
 * it before changing it and delete the old chunks last.
 */
#include "chunked_secrets.h"

#include "chunk_manifest.h"
#include "entry_limits.h"
#include "utf16.h"

namespace corvanta::keychain {

namespace {

std::string initFailed(const std::string& reason) {
  return "keychain entry init failed: " + reason;
}

std::string getFailed(const std::string& user, const std::string& reason) {
  return "keychain_get(" + user + ") failed: " + reason;
}

std::string setFailed(const std::string& user, const std::string& reason) {
  return "keychain_set(" + user + ") failed: " + reason;
}

std::string overCap(std::uint64_t count) {
  return "chunk manifest names " + std::to_string(count) + " chunks, more than the " +
         std::to_string(kMaxChunkCount) + " a value may have";
}

}  // namespace

// Returns a value, an error, or neither when there is no main entry. A value that is not a
// manifest is returned as it stands.
ChunkedSecrets::Read ChunkedSecrets::get(const std::string& account) {
  if (auto reason = entry_name_error(account)) return {std::nullopt, initFailed(*reason)};
  StoreRead main = store_.read(account);
  if (main.kind == StoreRead::Kind::Failed) return {std::nullopt, getFailed(account, main.text)};
  if (main.kind == StoreRead::Kind::Absent) return {std::nullopt, std::nullopt};
  const std::optional<ChunkManifest> manifest = parse_chunk_manifest(main.text);
  if (!manifest) return {std::move(main.text), std::nullopt};
  if (manifest->count > kMaxChunkCount)
    return {std::nullopt, getFailed(account, overCap(manifest->count))};

  std::string value;
  for (std::uint64_t index = 0; index < manifest->count; ++index) {
    const std::string name = chunk_name(account, manifest->id, index);
    if (auto reason = entry_name_error(name)) return {std::nullopt, initFailed(*reason)};
    StoreRead chunk = store_.read(name);
    if (chunk.kind == StoreRead::Kind::Failed) return {std::nullopt, getFailed(name, chunk.text)};
    // One missing chunk fails the whole read, so a caller never receives a shortened secret as if
    // it were complete.
    if (chunk.kind == StoreRead::Kind::Absent)
      return {std::nullopt, "keychain_get(" + name + ") missing chunk"};
    value += chunk.text;
  }
  return {std::move(value), std::nullopt};
}

std::optional<std::string> ChunkedSecrets::set(const std::string& account,
                                               const std::string& secret) {
  // Must be read before the main entry is overwritten, or the id and count of the old chunks would
  // be lost.
  const std::optional<ChunkManifest> old = previousGeneration(account);
  // The limit itself still fits: 1000 ASCII characters are 2000 bytes of UTF-16 and stay in one
  // entry, while 1001 characters are split into chunks.
  std::optional<std::string> failure =
      utf16_size(secret) <= kMaxEntryUtf16Bytes
          ? writeEntry(account, secret)
          : writeChunked(account, secret, old ? old->id : std::string());
  // On failure the old chunks are kept, since the main entry may still name them.
  if (failure) return failure;
  if (old) deleteChunks(account, old->id, old->count);
  return std::nullopt;
}

// The manifest is read first, then the main entry is removed, and only then the chunks. If
// removing the main entry fails, the chunks stay and the value can still be read. An entry that
// was already absent counts as success.
std::optional<std::string> ChunkedSecrets::remove(const std::string& account) {
  const std::optional<ChunkManifest> old = previousGeneration(account);
  if (auto reason = entry_name_error(account)) return initFailed(*reason);
  const StoreChange removed = store_.remove(account);
  if (removed.kind == StoreChange::Kind::Failed)
    return "keychain_remove(" + account + ") failed: " + removed.error;
  if (old) deleteChunks(account, old->id, old->count);
  return std::nullopt;
}

// Checks the name and the secret against the entry limits before the store is called, so a refusal
// here leaves the store unchanged.
std::optional<std::string> ChunkedSecrets::writeEntry(const std::string& user,
                                                      const std::string& secret) {
  if (auto reason = entry_name_error(user)) return initFailed(*reason);
  if (auto reason = entry_secret_error(secret)) return setFailed(user, *reason);
  const StoreChange written = store_.write(user, secret);
  if (written.kind == StoreChange::Kind::Failed) return setFailed(user, written.error);
  return std::nullopt;
}

// Writes all pieces, then the manifest. Until the manifest is written, the main entry keeps its
// earlier content, so a failure on the way does not disturb the old value.
std::optional<std::string> ChunkedSecrets::writeChunked(const std::string& account,
                                                        const std::string& secret,
                                                        const std::string& oldId) {
  const std::size_t size = utf16_size(secret);
  // The cap is 1024 * 2000 = 2048000 bytes; a larger secret is refused before anything is written.
  if (size > kMaxChunkCount * kMaxEntryUtf16Bytes)
    return setFailed(
        account, "secret of " + std::to_string(size) + " bytes of UTF-16 is larger than the " +
                     std::to_string(kMaxChunkCount * kMaxEntryUtf16Bytes) + " a value may hold");
  std::string id = new_chunk_id();
  // Two writes in one clock tick must still not share chunk names.
  if (id == oldId) id = std::to_string(std::stoull(id) + 1);

  const std::vector<std::string> pieces = split_utf16(secret, kMaxEntryUtf16Bytes);
  for (std::size_t index = 0; index < pieces.size(); ++index) {
    if (auto failure = writeEntry(chunk_name(account, id, index), pieces[index])) {
      // Includes the piece that just failed: a failure at index 2 removes chunks 0, 1 and 2.
      deleteChunks(account, id, index + 1);
      return failure;
    }
  }
  if (auto failure = writeEntry(account, format_chunk_manifest(id, pieces.size()))) {
    deleteChunks(account, id, pieces.size());
    return failure;
  }
  return std::nullopt;
}

// Also returns none when the read fails, so set and remove still go on but have no old chunks to
// delete.
std::optional<ChunkManifest> ChunkedSecrets::previousGeneration(const std::string& account) {
  if (entry_name_error(account)) return std::nullopt;
  const StoreRead main = store_.read(account);
  if (main.kind != StoreRead::Kind::Found) return std::nullopt;
  std::optional<ChunkManifest> manifest = parse_chunk_manifest(main.text);
  // deleteChunks loops up to this count, so an excessive one must not reach it.
  if (manifest && manifest->count > kMaxChunkCount) return std::nullopt;
  return manifest;
}

void ChunkedSecrets::deleteChunks(const std::string& account, const std::string& id,
                                  std::uint64_t count) {
  for (std::uint64_t index = 0; index < count; ++index) {
    const std::string name = chunk_name(account, id, index);
    if (!entry_name_error(name)) store_.remove(name);  // best effort: orphans are never read
  }
}

}  // namespace corvanta::keychain
