/*
 * Compresses a byte array with Brotli in one call, writing into a buffer sized for the worst case
 * and then trimmed.
 */
#include "support/brotli_fixture.h"

#include <brotli/encode.h>

namespace corvanta::testing {

QByteArray brotliEncode(const QByteArray& plain) {
  QByteArray out(static_cast<qsizetype>(BrotliEncoderMaxCompressedSize(plain.size()) + 16), '\0');
  // In and out: the capacity before the call, the compressed length after it.
  size_t size = static_cast<size_t>(out.size());
  BrotliEncoderCompress(BROTLI_DEFAULT_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC,
                        static_cast<size_t>(plain.size()),
                        reinterpret_cast<const uint8_t*>(plain.constData()), &size,
                        reinterpret_cast<uint8_t*>(out.data()));
  out.resize(static_cast<qsizetype>(size));
  return out;
}

}  // namespace corvanta::testing
