#include "default_window_icon.h"

#include <QPainter>
#include <QPainterPath>

namespace corvanta::tray {

QImage default_window_icon() {
  // A blue tile with a white envelope.
  QImage icon(64, 64, QImage::Format_RGBA8888_Premultiplied);
  icon.fill(Qt::transparent);
  QPainter painter(&icon);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(37, 99, 235));
  painter.drawRoundedRect(QRectF(4, 4, 56, 56), 14, 14);
  QPen pen(Qt::white, 4.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  painter.setPen(pen);
  painter.setBrush(Qt::NoBrush);
  painter.drawRect(QRectF(15, 20, 34, 24));
  QPainterPath flap;
  flap.moveTo(15, 20);
  flap.lineTo(32, 34);
  flap.lineTo(49, 20);
  painter.drawPath(flap);
  return icon;
}

}  // namespace corvanta::tray
