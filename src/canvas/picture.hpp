// A picture read back from what a canvas drew: straight RGBA bytes, rows from the top, and the
// area-averaging reduction that makes a small picture of a large one.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "util/geometry.hpp"

namespace quillon {

struct Picture {
  PixelSize size;
  std::vector<std::uint8_t> rgba;  // size.width x size.height x 4 bytes
  friend bool operator==(const Picture&, const Picture&) = default;
};

// `rgba` (a picture of `from` pixels) reduced to `to` pixels, each pixel the average of the
// pixels of `from` it covers (a box filter: no pixel is skipped, so thin lines and small text
// darken their area instead of flickering in and out). `to` is clamped to 1 .. `from` in each
// dimension; an empty or short `rgba` gives an empty picture.
Picture shrink_picture(std::span<const std::uint8_t> rgba, PixelSize from, PixelSize to);

}  // namespace quillon
