#pragma once

#include <QByteArray>

#include <optional>

namespace corvanta::shell {

// The type of raster image `bytes` start with (PNG, JPEG, GIF, WebP, AVIF,
// BMP, icon), or none. Read from the bytes alone, never from what a sender
// declared, so nothing served as an image can be a document or carry script
// (SVG is never answered).
std::optional<QByteArray> rasterImageType(const QByteArray& bytes);

}  // namespace corvanta::shell
