// Scene colours: red, green, blue and alpha packed into 32 bits with red in the lowest byte
// (written as hexadecimal AABBGGRR), and the colour value syntax of the scene settings.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace quillon {

struct Color {
  std::uint32_t abgr = 0;  // alpha << 24 | blue << 16 | green << 8 | red

  static constexpr Color from_rgba(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
    return Color{static_cast<std::uint32_t>(a) << 24 | static_cast<std::uint32_t>(b) << 16 |
                 static_cast<std::uint32_t>(g) << 8 | r};
  }
  constexpr std::uint8_t r() const { return abgr & 0xff; }
  constexpr std::uint8_t g() const { return (abgr >> 8) & 0xff; }
  constexpr std::uint8_t b() const { return (abgr >> 16) & 0xff; }
  constexpr std::uint8_t a() const { return abgr >> 24; }

  friend constexpr auto operator<=>(Color, Color) = default;
};

// One of the eight colour names, or 1, 2, 3, 4, 6 or 8 hexadecimal digits without a prefix
// (grey, grey, rgb, rgba, rrggbb, rrggbbaa; a single digit stands for itself doubled; alpha is
// ff where not given). Anything else is nullopt.
std::optional<Color> parse_color(std::string_view text);

}  // namespace quillon
