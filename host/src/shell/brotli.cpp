/*
 * Decodes a brotli stream held whole in memory, pulling it through a fixed buffer in a loop until
 * the decoder reports the end or fails.
 */
#include "brotli.h"

#include <brotli/decode.h>

#include <memory>

namespace corvanta::shell {

std::optional<QByteArray> brotliDecode(const QByteArray& compressed) {
  std::unique_ptr<BrotliDecoderState, decltype(&BrotliDecoderDestroyInstance)> state(
      BrotliDecoderCreateInstance(nullptr, nullptr, nullptr), &BrotliDecoderDestroyInstance);
  if (!state) return std::nullopt;

  QByteArray output;
  const auto* next_in = reinterpret_cast<const uint8_t*>(compressed.constData());
  size_t available_in = static_cast<size_t>(compressed.size());
  char buffer[64 * 1024];
  for (;;) {
    auto* next_out = reinterpret_cast<uint8_t*>(buffer);
    size_t available_out = sizeof buffer;
    // Advances next_in and available_in itself, so the next round resumes where this one stopped.
    BrotliDecoderResult result = BrotliDecoderDecompressStream(state.get(), &available_in, &next_in,
                                                               &available_out, &next_out, nullptr);
    // Only the part of the buffer filled this round is appended.
    output.append(buffer, static_cast<qsizetype>(sizeof buffer - available_out));
    // Bytes left over after the stream's end make the whole input count as corrupt.
    if (result == BROTLI_DECODER_RESULT_SUCCESS)
      return available_in == 0 ? std::optional(output) : std::nullopt;
    if (result == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT) continue;
    // An error, or input that ends before the stream does.
    return std::nullopt;
  }
}

}  // namespace corvanta::shell
