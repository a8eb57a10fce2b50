// The plain value types every layer shares: colours packed into 32 bits with red in the lowest
// byte (written as hexadecimal AABBGGRR), and points, rectangles and sizes in pixels.
#pragma once

#include <cstdint>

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

struct Point {
  float x = 0;
  float y = 0;
  friend constexpr bool operator==(Point, Point) = default;
};

// Left, top, width, height in pixels. A negative width or height extends left or up.
struct Rect {
  float x = 0;
  float y = 0;
  float width = 0;
  float height = 0;
  friend constexpr bool operator==(Rect, Rect) = default;
};

struct PixelSize {
  int width = 0;
  int height = 0;
  friend constexpr bool operator==(PixelSize, PixelSize) = default;
};

}  // namespace quillon
