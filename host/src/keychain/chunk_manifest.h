#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace corvanta::keychain {

// The main entry of a chunked value holds
// "__corvanta_chunked_secret_v1__:<id>:<count>" instead of the value, and the
// pieces live in "<account>:chunk:<id>:<index>".
inline constexpr std::string_view kChunkMarker = "__corvanta_chunked_secret_v1__";

// A piece holds at most this many bytes of UTF-16, as does a plain value.
inline constexpr std::size_t kMaxEntryUtf16Bytes = 2000;

// The most chunks one value may have (2,048,000 bytes of UTF-16, about a
// million characters). A manifest naming more is refused before any entry is
// touched, so a damaged or hostile count cannot start a near-endless loop.
inline constexpr std::uint64_t kMaxChunkCount = 1024;

struct ChunkManifest {
  std::string id;
  std::uint64_t count;
};

// The manifest in `text`, or none when `text` is a plain value. The count is
// returned as written, also above kMaxChunkCount.
std::optional<ChunkManifest> parse_chunk_manifest(std::string_view text);

std::string format_chunk_manifest(const std::string& id, std::uint64_t count);

std::string chunk_name(const std::string& account, const std::string& id, std::uint64_t index);

// A fresh generation id: nanoseconds since the Unix epoch, 0 before it.
std::string new_chunk_id();

}  // namespace corvanta::keychain
