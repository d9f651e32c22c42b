#include "qt_image.h"

#include <QPixmap>

#include <cstring>

namespace corvanta::tray {

QIcon toIcon(const RgbaImage& image) {
  const QImage view(image.pixels.data(), image.width, image.height, image.width * 4,
                    QImage::Format_RGBA8888);
  return QIcon(QPixmap::fromImage(view.copy()));
}

RgbaImage fromImage(const QImage& source) {
  const QImage rgba = source.convertToFormat(QImage::Format_RGBA8888);
  RgbaImage image{rgba.width(), rgba.height(), {}};
  image.pixels.resize(static_cast<std::size_t>(rgba.width()) * rgba.height() * 4);
  for (int y = 0; y < rgba.height(); ++y)
    std::memcpy(image.pixels.data() + static_cast<std::size_t>(y) * rgba.width() * 4,
                rgba.constScanLine(y), static_cast<std::size_t>(rgba.width()) * 4);
  return image;
}

}  // namespace corvanta::tray
