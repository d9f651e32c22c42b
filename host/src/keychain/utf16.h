#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace corvanta::keychain {

// The size of UTF-8 `text` once encoded as UTF-16: 2 bytes per code point
// below U+10000, 4 above. A byte that starts no valid sequence counts as one
// code point of 2 bytes (it would become U+FFFD).
std::size_t utf16_size(std::string_view text);

// Splits `text` greedily into pieces of at most `maxUtf16Bytes` UTF-16 bytes
// each, cutting only between code points. Empty text gives no pieces.
std::vector<std::string> split_utf16(std::string_view text, std::size_t maxUtf16Bytes);

}  // namespace corvanta::keychain
