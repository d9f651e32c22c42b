#pragma once

#include <QByteArray>

#include <optional>

namespace corvanta::shell {

// Decodes one complete brotli stream; nullopt when the data is corrupt or cut.
std::optional<QByteArray> brotliDecode(const QByteArray& compressed);

}  // namespace corvanta::shell
