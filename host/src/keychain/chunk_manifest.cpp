/*
 * Builds and parses the text that ties a chunked value together: the manifest in the main entry
 * and the names of its chunk entries. Parsing is strict, so text that does not match the format
 * exactly is treated as a plain value.
 */
#include "chunk_manifest.h"

#include <chrono>
#include <limits>

namespace corvanta::keychain {

namespace {

// An unsigned 64-bit decimal with an optional leading '+'; nothing else.
std::optional<std::uint64_t> parseCount(std::string_view text) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  std::uint64_t value = 0;
  constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    const auto digit = static_cast<std::uint64_t>(c - '0');
    // Tests for overflow before multiplying. With value 1844674407370955161, digit 5 gives the
    // 64-bit maximum and passes, while digit 6 is refused.
    if (value > (kMax - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  return value;
}

}  // namespace

std::optional<ChunkManifest> parse_chunk_manifest(std::string_view text) {
  // The size test comes first so that the character after the marker exists when it is read.
  if (text.size() <= kChunkMarker.size() || text.substr(0, kChunkMarker.size()) != kChunkMarker ||
      text[kChunkMarker.size()] != ':')
    return std::nullopt;
  const std::string_view rest = text.substr(kChunkMarker.size() + 1);
  const std::size_t colon = rest.find(':');
  // The id ends at the first colon and may not be empty; a further colon lands in the count, which
  // parseCount refuses.
  if (colon == std::string_view::npos || colon == 0) return std::nullopt;
  const std::optional<std::uint64_t> count = parseCount(rest.substr(colon + 1));
  if (!count || *count == 0) return std::nullopt;
  return ChunkManifest{std::string(rest.substr(0, colon)), *count};
}

std::string format_chunk_manifest(const std::string& id, std::uint64_t count) {
  return std::string(kChunkMarker) + ":" + id + ":" + std::to_string(count);
}

std::string chunk_name(const std::string& account, const std::string& id, std::uint64_t index) {
  return account + ":chunk:" + id + ":" + std::to_string(index);
}

std::string new_chunk_id() {
  const auto since = std::chrono::system_clock::now().time_since_epoch();
  const auto nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(since).count();
  return std::to_string(nanos < 0 ? 0 : nanos);
}

}  // namespace corvanta::keychain
