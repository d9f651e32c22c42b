#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace corvanta::tray_badge {

constexpr int kBadgeSize = 32;

// A 32 x 32 straight RGBA image, rows top to bottom, four bytes per pixel.
using BadgeImage = std::array<std::uint8_t, kBadgeSize * kBadgeSize * 4>;

// The text of the badge: the count up to 99, else "99+".
std::string badgeText(std::uint32_t count);

// Draws the unread badge: a red disc of radius 15 around (16, 16) with the
// count in white, drawn with the font in `fontBytes`. Without a usable font
// the badge is the disc alone.
BadgeImage renderBadge(std::uint32_t count, const std::vector<std::uint8_t>* fontBytes);

}  // namespace corvanta::tray_badge
