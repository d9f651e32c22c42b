#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace corvanta::shell::json_utf8 {

// Bytes a JSON string cannot carry as they are, or that start a multi-byte
// sequence: the quote, the backslash, control characters and 0x80 upwards.
inline constexpr std::array<bool, 256> kNotPlain = [] {
  std::array<bool, 256> table{};
  for (std::size_t c = 0; c < 0x20; ++c) table[c] = true;
  for (std::size_t c = 0x80; c < 0x100; ++c) table[c] = true;
  table['"'] = true;
  table['\\'] = true;
  return table;
}();

// The length of the well-formed UTF-8 sequence at `text[at]` (RFC 3629: no
// overlong forms, no surrogates, nothing above U+10FFFF), or 0 if there is none.
inline std::size_t sequenceLength(std::string_view text, std::size_t at) {
  auto continues = [&](std::size_t i, unsigned low = 0x80, unsigned high = 0xBF) {
    if (i >= text.size()) return false;
    const auto byte = static_cast<unsigned char>(text[i]);
    return byte >= low && byte <= high;
  };
  const auto lead = static_cast<unsigned char>(text[at]);
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) return continues(at + 1) ? 2 : 0;
  if (lead == 0xE0) return continues(at + 1, 0xA0) && continues(at + 2) ? 3 : 0;
  if (lead == 0xED) return continues(at + 1, 0x80, 0x9F) && continues(at + 2) ? 3 : 0;
  if (lead >= 0xE1 && lead <= 0xEF) return continues(at + 1) && continues(at + 2) ? 3 : 0;
  if (lead == 0xF0)
    return continues(at + 1, 0x90) && continues(at + 2) && continues(at + 3) ? 4 : 0;
  if (lead >= 0xF1 && lead <= 0xF3)
    return continues(at + 1) && continues(at + 2) && continues(at + 3) ? 4 : 0;
  if (lead == 0xF4)
    return continues(at + 1, 0x80, 0x8F) && continues(at + 2) && continues(at + 3) ? 4 : 0;
  return 0;
}

}  // namespace corvanta::shell::json_utf8
