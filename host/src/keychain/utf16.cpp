/*
 * Measures and cuts UTF-8 text by the size it would have in UTF-16, without converting it. Both
 * functions walk the text with `codePointAt`, which tells how many input bytes to step over and
 * how many UTF-16 bytes they cost, so measuring and splitting agree.
 */
#include "utf16.h"

namespace corvanta::keychain {

namespace {

struct CodePoint {
  std::size_t utf8Length;
  std::size_t utf16Bytes;
};

bool isContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// The code point that starts at `at`, by its lead byte; a malformed sequence
// is taken one byte at a time.
CodePoint codePointAt(std::string_view text, std::size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  std::size_t length = 1;
  if (lead >= 0xF0 && lead < 0xF8)
    length = 4;
  else if (lead >= 0xE0)
    length = 3;
  else if (lead >= 0xC0)
    length = 2;
  // A sequence cut off by the end of the text falls back to one byte, which keeps the reads below
  // inside the text.
  if (length == 1 || at + length > text.size()) return {1, 2};
  for (std::size_t i = 1; i < length; ++i)
    if (!isContinuation(static_cast<unsigned char>(text[at + i]))) return {1, 2};
  return {length, length == 4 ? 4u : 2u};
}

}  // namespace

std::size_t utf16_size(std::string_view text) {
  std::size_t size = 0;
  for (std::size_t at = 0; at < text.size();) {
    const CodePoint point = codePointAt(text, at);
    size += point.utf16Bytes;
    at += point.utf8Length;
  }
  return size;
}

std::vector<std::string> split_utf16(std::string_view text, std::size_t maxUtf16Bytes) {
  std::vector<std::string> pieces;
  std::size_t start = 0;
  std::size_t pieceBytes = 0;
  for (std::size_t at = 0; at < text.size();) {
    const CodePoint point = codePointAt(text, at);
    // The first test stops an empty piece from being emitted when a single code point exceeds the
    // limit. With a limit of 4, code points costing 2, 4 and 2 bytes give three pieces.
    if (pieceBytes != 0 && pieceBytes + point.utf16Bytes > maxUtf16Bytes) {
      pieces.emplace_back(text.substr(start, at - start));
      start = at;
      pieceBytes = 0;
    }
    pieceBytes += point.utf16Bytes;
    at += point.utf8Length;
  }
  if (start < text.size()) pieces.emplace_back(text.substr(start));
  return pieces;
}

}  // namespace corvanta::keychain
