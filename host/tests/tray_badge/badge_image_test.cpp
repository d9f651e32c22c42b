#include "tray_badge/badge_image.h"
#include "platform/bold_sans_font.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace corvanta::tray_badge {
namespace {

struct Pixel {
  int r, g, b, a;
  bool operator==(const Pixel&) const = default;
};

Pixel at(const BadgeImage& image, int x, int y) {
  const std::uint8_t* p = &image[(y * kBadgeSize + x) * 4];
  return {p[0], p[1], p[2], p[3]};
}

const Pixel kRed{229, 62, 62, 255};
const Pixel kClear{0, 0, 0, 0};

std::vector<std::uint8_t> systemBoldSans() {
  const auto path = platform::boldSansFontFile();
  if (!path) return {};
  std::ifstream file(*path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The columns where the text left any ink.
std::pair<int, int> inkColumns(const BadgeImage& image) {
  int first = kBadgeSize, last = -1;
  for (int y = 0; y < kBadgeSize; ++y)
    for (int x = 0; x < kBadgeSize; ++x)
      if (at(image, x, y).g > 62) {
        first = std::min(first, x);
        last = std::max(last, x);
      }
  return {first, last};
}

TEST(BadgeText, ShowsTheCountUpTo99) {
  for (const auto& [count, text] : std::vector<std::pair<std::uint32_t, std::string>>{
           {1, "1"}, {7, "7"}, {42, "42"}, {99, "99"}, {100, "99+"}, {5000, "99+"}})
    EXPECT_EQ(badgeText(count), text);
}

TEST(BadgeImage, WithoutAFontIsTheExactDisc) {
  const BadgeImage image = renderBadge(7, nullptr);
  for (int y = 0; y < kBadgeSize; ++y)
    for (int x = 0; x < kBadgeSize; ++x) {
      const int dx = x - 16, dy = y - 16;
      const bool inside =
          dx >= -15 && dx <= 15 && dy >= -15 && dy <= 15 && dx * dx + dy * dy <= 225;
      ASSERT_EQ(at(image, x, y), inside ? kRed : kClear) << x << "," << y;
    }
  // The disc touches rows and columns 1 to 31; row and column 0 stay clear.
  EXPECT_EQ(at(image, 16, 1), kRed);
  EXPECT_EQ(at(image, 16, 31), kRed);
  EXPECT_EQ(at(image, 1, 16), kRed);
  EXPECT_EQ(at(image, 31, 16), kRed);
  EXPECT_EQ(at(image, 16, 0), kClear);
  EXPECT_EQ(at(image, 0, 16), kClear);
}

TEST(BadgeImage, BytesThatAreNoFontDrawTheDiscAlone) {
  const std::vector<std::uint8_t> garbage(1000, 0x42);
  EXPECT_EQ(renderBadge(3, &garbage), renderBadge(3, nullptr));
}

class BadgeWithFont : public ::testing::Test {
 protected:
  void SetUp() override {
    font = systemBoldSans();
    if (font.empty()) GTEST_SKIP() << "no system font";
  }
  std::vector<std::uint8_t> font;
};

TEST_F(BadgeWithFont, TheCountIsWhiteInkCentredOnTheDisc) {
  const BadgeImage image = renderBadge(7, &font);
  const BadgeImage disc = renderBadge(7, nullptr);
  int white = 0;
  for (int y = 0; y < kBadgeSize; ++y)
    for (int x = 0; x < kBadgeSize; ++x) {
      const Pixel p = at(image, x, y), d = at(disc, x, y);
      // Ink only lightens the colour channels; alpha is the disc's.
      ASSERT_EQ(p.a, d.a);
      ASSERT_GE(p.r, d.r);
      if (p == Pixel{255, 255, 255, 255}) ++white;
    }
  EXPECT_GT(white, 10);
  const auto [first, last] = inkColumns(image);
  EXPECT_NEAR((first + last) / 2.0, 16, 2);
  // Size 20 with the baseline at 22: the ink ends above row 23.
  for (int x = 0; x < kBadgeSize; ++x) EXPECT_EQ(at(image, x, 24), at(disc, x, 24)) << x;
}

TEST_F(BadgeWithFont, LongerTextIsSmallerAndCountsAbove99ShareOneBadge) {
  const auto one = inkColumns(renderBadge(7, &font));
  const auto two = inkColumns(renderBadge(42, &font));
  const auto three = inkColumns(renderBadge(100, &font));
  EXPECT_GT(two.second - two.first, one.second - one.first);
  EXPECT_GT(three.second - three.first, two.second - two.first);
  EXPECT_GE(three.first, 1);
  EXPECT_LE(three.second, 31);
  EXPECT_EQ(renderBadge(100, &font), renderBadge(5000, &font));
  EXPECT_NE(renderBadge(42, &font), renderBadge(24, &font));
}

}  // namespace
}  // namespace corvanta::tray_badge
