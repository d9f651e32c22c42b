/*
 * Compares the opening bytes of a buffer with fixed signatures in turn and answers the MIME type
 * of the first that fits.
 */
#include "image_type.h"

#include <string_view>

namespace corvanta::shell {

namespace {

bool hasAt(const QByteArray& bytes, qsizetype at, std::string_view signature) {
  // The length is checked first, so a short or empty buffer answers false without being read.
  return bytes.size() >= at + static_cast<qsizetype>(signature.size()) &&
         std::string_view(bytes.constData() + at, signature.size()) == signature;
}

}  // namespace

std::optional<QByteArray> rasterImageType(const QByteArray& bytes) {
  using namespace std::string_view_literals;
  if (hasAt(bytes, 0, "\x89PNG\r\n\x1a\n"sv)) return "image/png";
  if (hasAt(bytes, 0, "\xff\xd8\xff"sv)) return "image/jpeg";
  if (hasAt(bytes, 0, "GIF87a"sv) || hasAt(bytes, 0, "GIF89a"sv)) return "image/gif";
  if (hasAt(bytes, 0, "RIFF"sv) && hasAt(bytes, 8, "WEBP"sv)) return "image/webp";
  if (hasAt(bytes, 4, "ftypavif"sv) || hasAt(bytes, 4, "ftypavis"sv)) return "image/avif";
  if (hasAt(bytes, 0, "BM"sv)) return "image/bmp";
  // The sv suffix keeps the zero bytes; as a plain C string this signature would be empty.
  if (hasAt(bytes, 0, "\0\0\1\0"sv)) return "image/x-icon";
  return std::nullopt;
}

}  // namespace corvanta::shell
