#include "badge_image.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <memory>

namespace corvanta::tray_badge {

namespace {

constexpr std::uint8_t kDisc[4] = {229, 62, 62, 255};

void paintDisc(BadgeImage& image) {
  for (int dy = -15; dy <= 15; ++dy)
    for (int dx = -15; dx <= 15; ++dx) {
      if (dx * dx + dy * dy > 225) continue;
      std::uint8_t* pixel = &image[((16 + dy) * kBadgeSize + (16 + dx)) * 4];
      std::copy(std::begin(kDisc), std::end(kDisc), pixel);
    }
}

// Text size in pixels by the number of characters.
double textSize(std::size_t characters) {
  if (characters <= 1) return 20;
  if (characters == 2) return 17;
  return 14;
}

struct LibraryDeleter {
  void operator()(FT_Library library) const { FT_Done_FreeType(library); }
};
struct FaceDeleter {
  void operator()(FT_Face face) const { FT_Done_Face(face); }
};

// Blends white into the colour channels by coverage; alpha stays, so ink
// outside the disc stays invisible.
void blendSpans(int y, int count, const FT_Span* spans, void* user) {
  auto& image = *static_cast<BadgeImage*>(user);
  // The rasteriser counts rows upwards from the bottom edge.
  const int row = kBadgeSize - 1 - y;
  if (row < 0 || row >= kBadgeSize) return;
  for (int i = 0; i < count; ++i) {
    const double c = std::min(spans[i].coverage / 255.0, 1.0);
    for (int x = spans[i].x; x < spans[i].x + spans[i].len; ++x) {
      if (x < 0 || x >= kBadgeSize) continue;
      std::uint8_t* pixel = &image[(row * kBadgeSize + x) * 4];
      for (int channel = 0; channel < 3; ++channel) {
        const double value = pixel[channel] * (1 - c) + 255 * c;
        pixel[channel] = static_cast<std::uint8_t>(std::clamp(value, 0.0, 255.0));
      }
    }
  }
}

// Draws one glyph's outline, given in font units, at pen position `x` on the
// baseline `y` (pixels, y downwards) scaled by `factor`.
void drawGlyph(FT_Library library, FT_Outline& outline, double x, double y, double factor,
               BadgeImage& image) {
  for (int i = 0; i < outline.n_points; ++i) {
    FT_Vector& point = outline.points[i];
    const double px = x + point.x * factor;
    const double py = kBadgeSize - (y - point.y * factor);  // y upwards for the rasteriser
    point.x = std::lround(px * 64);
    point.y = std::lround(py * 64);
  }
  FT_Raster_Params params{};
  params.source = &outline;
  params.flags = FT_RASTER_FLAG_AA | FT_RASTER_FLAG_DIRECT | FT_RASTER_FLAG_CLIP;
  params.gray_spans = blendSpans;
  params.user = &image;
  params.clip_box = {0, 0, kBadgeSize, kBadgeSize};
  FT_Outline_Render(library, &outline, &params);
}

void drawText(const std::string& text, const std::vector<std::uint8_t>& fontBytes,
              BadgeImage& image) {
  FT_Library rawLibrary = nullptr;
  if (FT_Init_FreeType(&rawLibrary) != 0) return;
  std::unique_ptr<FT_LibraryRec_, LibraryDeleter> library(rawLibrary);
  FT_Face rawFace = nullptr;
  if (FT_New_Memory_Face(library.get(), fontBytes.data(), static_cast<FT_Long>(fontBytes.size()), 0,
                         &rawFace) != 0)
    return;
  std::unique_ptr<FT_FaceRec_, FaceDeleter> face(rawFace);

  // The scale maps the horizontal header's ascender-to-descender height to
  // the text size.
  double ascender = face->ascender;
  double descender = face->descender;
  if (auto* header = static_cast<TT_HoriHeader*>(FT_Get_Sfnt_Table(face.get(), FT_SFNT_HHEA))) {
    ascender = header->Ascender;
    descender = header->Descender;
  }
  if (ascender - descender <= 0) return;
  const double size = textSize(text.size());
  const double factor = size / (ascender - descender);

  std::vector<FT_UInt> glyphs;
  std::vector<double> advances;
  double width = 0;
  for (char character : text) {
    const FT_UInt glyph = FT_Get_Char_Index(face.get(), static_cast<unsigned char>(character));
    FT_Fixed advance = 0;
    if (FT_Get_Advance(face.get(), glyph, FT_LOAD_NO_SCALE, &advance) != 0) advance = 0;
    glyphs.push_back(glyph);
    advances.push_back(advance * factor);
    width += advances.back();
  }

  double pen = 16 - width / 2;
  const double baseline = 16 + 0.3 * size;
  for (std::size_t i = 0; i < glyphs.size(); ++i) {
    if (FT_Load_Glyph(face.get(), glyphs[i],
                      FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) == 0 &&
        face->glyph->format == FT_GLYPH_FORMAT_OUTLINE && face->glyph->outline.n_points > 0)
      drawGlyph(library.get(), face->glyph->outline, pen, baseline, factor, image);
    pen += advances[i];
  }
}

}  // namespace

std::string badgeText(std::uint32_t count) {
  return count <= 99 ? std::to_string(count) : std::string("99+");
}

BadgeImage renderBadge(std::uint32_t count, const std::vector<std::uint8_t>* fontBytes) {
  BadgeImage image{};
  paintDisc(image);
  if (fontBytes) drawText(badgeText(count), *fontBytes, image);
  return image;
}

}  // namespace corvanta::tray_badge
