#pragma once

#include "tray_icon.h"

#include <QIcon>
#include <QImage>

namespace corvanta::tray {

// Conversions between the tray's RGBA images and Qt's.
QIcon toIcon(const RgbaImage& image);
RgbaImage fromImage(const QImage& image);

}  // namespace corvanta::tray
