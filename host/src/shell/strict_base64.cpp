/*
 * Gathers six bits per symbol in an accumulator and writes out a byte whenever eight are ready.
 * The first fault ends decoding with a message in place of the bytes.
 */
#include "strict_base64.h"

namespace corvanta::shell {

namespace {

int symbolValue(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

std::string symbolAt(char c, std::size_t offset) {
  return "symbol " + std::to_string(static_cast<unsigned char>(c)) + ", offset " +
         std::to_string(offset) + ".";
}

}  // namespace

std::variant<QByteArray, std::string> decodeStrictBase64(const std::string& text) {
  // Empty text passes and decodes to an empty array.
  if (text.size() % 4 != 0) return std::string("Invalid input length.");
  std::size_t padding = 0;
  while (padding < 2 && padding < text.size() && text[text.size() - 1 - padding] == '=') ++padding;
  const std::size_t symbols = text.size() - padding;
  // The division drops the leftover bits: "QQ==" has 2 symbols, 12 bits, so 1 byte. Its last 4
  // bits are zero and it decodes to "A"; "QR==" leaves 0001 and is refused.
  QByteArray bytes(static_cast<qsizetype>(symbols * 6 / 8), Qt::Uninitialized);
  char* out = bytes.data();
  std::uint32_t accumulator = 0;
  int bits = 0;
  for (std::size_t i = 0; i < symbols; ++i) {
    const int value = symbolValue(text[i]);
    if (value < 0) {
      // Up to two trailing pads were already cut off, so this one is misplaced or surplus.
      if (text[i] == '=') return std::string("Invalid padding");
      return "Invalid " + symbolAt(text[i], i);
    }
    accumulator = (accumulator << 6) | static_cast<std::uint32_t>(value);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      *out++ = static_cast<char>((accumulator >> bits) & 0xFF);
    }
  }
  // Bits left over past the last whole byte must be zero, or two texts would
  // decode to the same bytes.
  if (bits > 0 && (accumulator & ((1u << bits) - 1)) != 0)
    return "Invalid last " + symbolAt(text[symbols - 1], symbols - 1);
  return bytes;
}

}  // namespace corvanta::shell
