/*
 * Renders the calendar icon and inspects single pixels. Cases without a font look at the frame
 * alone; cases with one go through inkOf, which compares the icon with a bare frame and keeps the
 * bounds and count of the pixels the number changed. The number tests depend on the font at
 * kBoldFont being installed, and boldFont reports a failure if it is not.
 */
#include "calendar_tray/day_icon.h"

#include "calendar_tray/day_font.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>

namespace corvanta::calendar_tray {
namespace {

using Pixel = std::array<int, 4>;

// A bold font Debian installs for the tests (fonts-dejavu-core).
const char* const kBoldFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

// Pixels lie row by row, four bytes each with alpha last, so (32, 6) in a 64-wide image starts at
// byte (6 * 64 + 32) * 4 = 1664. Both coordinates must lie inside the image.
Pixel at(const tray::RgbaImage& image, int x, int y) {
  const std::size_t offset = (static_cast<std::size_t>(y) * image.width + x) * 4;
  return {image.pixels[offset], image.pixels[offset + 1], image.pixels[offset + 2],
          image.pixels[offset + 3]};
}

// A missing font marks the calling test as failed but lets it run on with an empty array, which
// draws the frame without a number.
QByteArray boldFont() {
  std::optional<QByteArray> font = first_readable_font({kBoldFont});
  EXPECT_TRUE(font) << kBoldFont << " is missing";
  return font.value_or(QByteArray());
}

// The pixels the number changed against the frame drawn alone.
struct Ink {
  // The box starts inside out, so the first changed pixel sets all four sides. Without ink it
  // keeps left 64, right -1 and count 0.
  int left = 64, right = -1, top = 64, bottom = -1, count = 0;
  bool whiteOnClear = true;  // where the frame left the tile clear, the number is white
};

Ink inkOf(const tray::RgbaImage& image) {
  // The day passed here does not matter, because no number is drawn without a font.
  const tray::RgbaImage frame = render_calendar_day_icon(1, std::nullopt);
  Ink ink;
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) {
      const Pixel pixel = at(image, x, y);
      const Pixel under = at(frame, x, y);
      if (pixel == under) continue;
      ink.left = std::min(ink.left, x);
      ink.right = std::max(ink.right, x);
      ink.top = std::min(ink.top, y);
      ink.bottom = std::max(ink.bottom, y);
      ++ink.count;
      // Colour is judged only where the frame was clear, since over the grey stroke a soft glyph
      // edge blends with what lies beneath. Alpha is left out of the test: edge pixels may be
      // partly transparent and still be white.
      if (under[3] == 0)
        ink.whiteOnClear =
            ink.whiteOnClear && pixel[0] == 255 && pixel[1] == 255 && pixel[2] == 255;
    }
  return ink;
}

TEST(CalendarDayIcon, IsA64By64StraightRgbaImage) {
  const tray::RgbaImage icon = render_calendar_day_icon(15, std::nullopt);
  EXPECT_EQ(icon.width, 64);
  EXPECT_EQ(icon.height, 64);
  // 64 * 64 pixels of 4 bytes each.
  EXPECT_EQ(icon.pixels.size(), 16384u);
}

TEST(CalendarDayIcon, FrameIsALightGreyStrokeFromSixToTenOnEachEdge) {
  const tray::RgbaImage icon = render_calendar_day_icon(15, std::nullopt);
  const Pixel grey{245, 245, 245, 255};
  const Pixel clear{0, 0, 0, 0};
  // Depths 6 to 9 form the four-pixel stroke; 63 - depth mirrors them to rows and columns 57 down
  // to 54.
  for (int depth = 6; depth < 10; ++depth) {
    EXPECT_EQ(at(icon, 32, depth), grey) << "top " << depth;
    EXPECT_EQ(at(icon, depth, 32), grey) << "left " << depth;
    EXPECT_EQ(at(icon, 32, 63 - depth), grey) << "bottom " << depth;
    EXPECT_EQ(at(icon, 63 - depth, 32), grey) << "right " << depth;
  }
  // 5 and 10 lie directly on either side of the near stroke, 53 and 58 on either side of the far
  // one, so a stroke one pixel wider or a blurred straight edge fails here.
  for (int outside : {0, 5, 10, 32, 53, 58, 63}) {
    EXPECT_EQ(at(icon, 32, outside), clear) << "column 32, row " << outside;
    EXPECT_EQ(at(icon, outside, 32), clear) << "row 32, column " << outside;
  }
  // The corners are rounded: the square's own corner stays clear.
  EXPECT_EQ(at(icon, 7, 7), clear);
  EXPECT_EQ(at(icon, 56, 56), clear);
}

TEST(CalendarDayIcon, AntiAliasedEdgesKeepTheirColourUnpremultiplied) {
  const tray::RgbaImage icon = render_calendar_day_icon(15, std::nullopt);
  int partial = 0;
  for (std::size_t i = 0; i < icon.pixels.size(); i += 4) {
    const int alpha = icon.pixels[i + 3];
    // Leaving clear pixels here also keeps 255 / alpha below from dividing by zero. The tolerance
    // there is 2 at alpha 255 and 6 at alpha 51.
    if (alpha == 0) {
      EXPECT_EQ(icon.pixels[i], 0);
      continue;
    }
    if (alpha < 255) ++partial;
    // Premultiplied storage rounds faint pixels: the error grows as 255 / alpha.
    for (int channel = 0; channel < 3; ++channel)
      EXPECT_NEAR(icon.pixels[i + channel], 245, 1 + 255 / alpha) << "alpha " << alpha;
  }
  EXPECT_GT(partial, 0) << "the rounded corners are anti-aliased";
}

TEST(CalendarDayIcon, WithoutAFontOnlyTheFrameIsDrawn) {
  const tray::RgbaImage frameOnly = render_calendar_day_icon(28, std::nullopt);
  EXPECT_EQ(inkOf(frameOnly).count, 0);
  // Bytes that are not a font, and an empty array, give the same picture as no font at all instead
  // of an error.
  EXPECT_EQ(render_calendar_day_icon(28, QByteArray("not a font at all")).pixels, frameOnly.pixels);
  EXPECT_EQ(render_calendar_day_icon(28, QByteArray()).pixels, frameOnly.pixels);
}

TEST(CalendarDayIcon, TwoDigitsAreWhiteCentredAndSitOnTheBaseline) {
  const Ink ink = inkOf(render_calendar_day_icon(28, boldFont()));
  ASSERT_GT(ink.count, 100);
  EXPECT_TRUE(ink.whiteOnClear);
  // The + 1 turns inclusive pixel indexes into outer edges: ink in columns 20 to 43 spans 20 to 44
  // and is centred on 32.
  EXPECT_NEAR((ink.left + ink.right + 1) / 2.0, 32.0, 2.0);
  // Digits stand on the baseline (y = 43.4), about 24 pixels tall here.
  EXPECT_EQ(ink.bottom, 43);
  EXPECT_NEAR(ink.top, 19, 2);
}

TEST(CalendarDayIcon, OneDigitIsNarrowerThanTwo) {
  const QByteArray font = boldFont();
  const Ink one = inkOf(render_calendar_day_icon(1, font));
  const Ink two = inkOf(render_calendar_day_icon(28, font));
  ASSERT_GT(one.count, 0);
  EXPECT_LT(one.right - one.left, two.right - two.left);
  // Centred by its advance: the "1" stays well inside the middle of the tile.
  EXPECT_GT(one.left, 20);
  EXPECT_LT(one.right, 44);
}

TEST(CalendarDayIcon, EachDayDrawsItsOwnNumber) {
  const QByteArray font = boldFont();
  EXPECT_NE(render_calendar_day_icon(28, font).pixels, render_calendar_day_icon(29, font).pixels);
  // Equal input must give equal pixels; otherwise the difference between 28 and 29 above would
  // prove nothing about the day.
  EXPECT_EQ(render_calendar_day_icon(7, font).pixels, render_calendar_day_icon(7, font).pixels);
}

}  // namespace
}  // namespace corvanta::calendar_tray
