/*
 * Paints the day icon in memory and hands it over as plain RGBA bytes. render_calendar_day_icon
 * strokes the frame on a transparent premultiplied canvas, drawDay sizes the font and blends the
 * digits over it one glyph at a time, and toStraight finally divides the alpha back out. A font
 * that cannot be used ends drawDay early and leaves the frame as it is.
 */
#include "day_icon.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRawFont>
#include <QtEndian>

#include <algorithm>

namespace corvanta::calendar_tray {

namespace {

constexpr double kDigitScale = 38.0;
constexpr float kBaseline = 43.4f;

// A rounded square from (8, 8) to (56, 56), corner radius 14, each corner a
// cubic curve with control points 14 x 0.5522848 from its ends.
QPainterPath framePath() {
  QPainterPath path;
  path.moveTo(22, 8);
  path.lineTo(42, 8);
  path.cubicTo(49.731987, 8, 56, 14.268013, 56, 22);
  path.lineTo(56, 42);
  path.cubicTo(56, 49.731987, 49.731987, 56, 42, 56);
  path.lineTo(22, 56);
  path.cubicTo(14.268013, 56, 8, 49.731987, 8, 42);
  path.lineTo(8, 22);
  path.cubicTo(8, 14.268013, 14.268013, 8, 22, 8);
  path.closeSubpath();
  return path;
}

// The stroke is centred on the path, so its 4 pixels reach from 6 to 10 on the left side. The
// painter ends on return, before the canvas bytes are touched directly.
void strokeFrame(QImage& canvas) {
  QPainter painter(&canvas);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
  QPen pen(QColor(245, 245, 245, 255));
  pen.setWidthF(4.0);
  pen.setMiterLimit(4.0);
  pen.setCapStyle(Qt::FlatCap);
  pen.setJoinStyle(Qt::MiterJoin);
  painter.setPen(pen);
  painter.setBrush(Qt::NoBrush);
  painter.drawPath(framePath());
}

// Font units to pixels: the whole line height (ascender to descender of the
// horizontal header) is 38 pixels. Zero when the font has no usable header.
double unitScale(const QRawFont& font) {
  const QByteArray hhea = font.fontTable("hhea");
  // Ascender and descender are the signed big-endian 16-bit values at offsets 4 and 6, so 8 bytes
  // are needed.
  if (hhea.size() < 8) return 0;
  const auto* bytes = reinterpret_cast<const uchar*>(hhea.constData());
  const int ascender = qFromBigEndian<qint16>(bytes + 4);
  const int descender = qFromBigEndian<qint16>(bytes + 6);
  if (ascender - descender <= 0) return 0;
  // With ascender 1900 and descender -500 this is 38 / 2400, about 0.0158 pixels per unit; at 2048
  // units per em drawDay then sets a pixel size of about 32.4.
  return kDigitScale / (ascender - descender);
}

// Coverage of one glyph outline, from 0 to 255 per pixel.
QImage coverage(const QPainterPath& outline) {
  QImage mask(kDayIconSize, kDayIconSize, QImage::Format_ARGB32_Premultiplied);
  mask.fill(Qt::transparent);
  QPainter painter(&mask);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.fillPath(outline, Qt::white);
  return mask;
}

// White at the glyph's coverage, over the premultiplied canvas.
void blendWhite(QImage& canvas, const QImage& mask) {
  for (int y = 0; y < kDayIconSize; ++y) {
    // The mask is read as whole QRgb words but the canvas as single bytes, because its format
    // fixes the byte order R, G, B, A.
    const auto* cover = reinterpret_cast<const QRgb*>(mask.constScanLine(y));
    uchar* pixel = canvas.scanLine(y);
    for (int x = 0; x < kDayIconSize; ++x, pixel += 4) {
      const int c = qAlpha(cover[x]);
      if (c == 0) continue;
      // Premultiplied white has the same value in all four channels, so alpha shares the formula.
      // At coverage 128 a channel of 245 becomes 128 + (245 * 127 + 127) / 255 = 250; the 127
      // rounds the division.
      for (int channel = 0; channel < 4; ++channel)
        pixel[channel] =
            static_cast<uchar>(std::min(255, c + (pixel[channel] * (255 - c) + 127) / 255));
    }
  }
}

void drawDay(QImage& canvas, int day, const QByteArray& fontBytes) {
  // The size of 1 is provisional: the font must be loaded before its header and units per em can
  // give the real one.
  QRawFont font(fontBytes, 1.0, QFont::PreferNoHinting);
  if (!font.isValid()) return;
  const double scale = unitScale(font);
  if (scale <= 0) return;
  font.setPixelSize(scale * font.unitsPerEm());

  const QList<quint32> glyphs = font.glyphIndexesForString(QString::number(day));
  const QList<QPointF> advances = font.advancesForGlyphIndexes(glyphs, QRawFont::UseDesignMetrics);
  double width = 0;
  for (const QPointF& advance : advances) width += advance.x();

  // Centres the number by its total advance: a width of 30 starts at (64 - 30) * 0.5 = 17.
  double pen = (kDayIconSize - width) * 0.5;
  for (qsizetype i = 0; i < glyphs.size(); ++i) {
    const QPainterPath outline = font.pathForGlyph(glyphs[i]);
    if (!outline.isEmpty()) blendWhite(canvas, coverage(outline.translated(pen, kBaseline)));
    pen += i < advances.size() ? advances[i].x() : 0;
  }
}

tray::RgbaImage toStraight(const QImage& canvas) {
  tray::RgbaImage image{kDayIconSize, kDayIconSize, {}};
  image.pixels.reserve(kDayIconSize * kDayIconSize * 4);
  for (int y = 0; y < kDayIconSize; ++y) {
    const uchar* pixel = canvas.constScanLine(y);
    for (int x = 0; x < kDayIconSize; ++x, pixel += 4) {
      const int alpha = pixel[3];
      for (int channel = 0; channel < 3; ++channel)
        image.pixels.push_back(alpha == 0 ? 0
                                          : static_cast<std::uint8_t>(std::min(
                                                255, (pixel[channel] * 255 + alpha / 2) / alpha)));
      image.pixels.push_back(static_cast<std::uint8_t>(alpha));
    }
  }
  return image;
}

}  // namespace

tray::RgbaImage render_calendar_day_icon(int day, const std::optional<QByteArray>& fontBytes) {
  QImage canvas(kDayIconSize, kDayIconSize, QImage::Format_RGBA8888_Premultiplied);
  canvas.fill(Qt::transparent);
  strokeFrame(canvas);
  if (fontBytes) drawDay(canvas, day, *fontBytes);
  return toStraight(canvas);
}

}  // namespace corvanta::calendar_tray
