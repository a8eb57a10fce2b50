/*
 * Turns the colour text of a scene setting into a packed Color by trying the fixed names first and
 * then reading the text as hexadecimal digits, whose count decides how they are spread over the
 * channels.
 */
#include "scene/color.hpp"

#include <array>
#include <utility>

namespace quillon {

namespace {

// Alpha sits in the highest byte and red in the lowest, so red is 0xff0000ff and blue 0xffff0000,
// the reverse of the written rrggbb order.
constexpr std::array<std::pair<std::string_view, Color>, 8> kColorNames{{
    {"red", Color{0xff0000ff}},
    {"green", Color{0xff00ff00}},
    {"blue", Color{0xffff0000}},
    {"cyan", Color{0xffffff00}},
    {"magenta", Color{0xffff00ff}},
    {"yellow", Color{0xff00ffff}},
    {"black", Color{0xff000000}},
    {"white", Color{0xffffffff}},
}};

std::optional<std::uint8_t> hex_digit(char c) {
  if (c >= '0' && c <= '9') return static_cast<std::uint8_t>(c - '0');
  if (c >= 'a' && c <= 'f') return static_cast<std::uint8_t>(c - 'a' + 10);
  if (c >= 'A' && c <= 'F') return static_cast<std::uint8_t>(c - 'A' + 10);
  return std::nullopt;
}

}  // namespace

std::optional<Color> parse_color(std::string_view text) {
  for (const auto& [name, color] : kColorNames) {
    if (text == name) return color;
  }
  // This check has to come before the loop, which stores one entry per character in an array of
  // eight.
  if (text.size() > 8) return std::nullopt;
  std::array<std::uint8_t, 8> digits{};
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto digit = hex_digit(text[i]);
    if (!digit) return std::nullopt;
    digits[i] = *digit;
  }
  // Multiplying by 17 repeats the digit: a is 10, and 10 * 17 = 170 = 0xaa.
  const auto doubled = [&](std::size_t i) { return static_cast<std::uint8_t>(digits[i] * 17); };
  const auto pair = [&](std::size_t i) {
    return static_cast<std::uint8_t>(digits[i] * 16 + digits[i + 1]);
  };
  switch (text.size()) {
    case 1:
      return Color::from_rgba(doubled(0), doubled(0), doubled(0), 0xff);
    case 2:
      return Color::from_rgba(pair(0), pair(0), pair(0), 0xff);
    case 3:
      return Color::from_rgba(doubled(0), doubled(1), doubled(2), 0xff);
    case 4:
      return Color::from_rgba(doubled(0), doubled(1), doubled(2), doubled(3));
    case 6:
      return Color::from_rgba(pair(0), pair(2), pair(4), 0xff);
    case 8:
      return Color::from_rgba(pair(0), pair(2), pair(4), pair(6));
    // Empty text and five or seven digits end here.
    default:
      return std::nullopt;
  }
}

}  // namespace quillon
