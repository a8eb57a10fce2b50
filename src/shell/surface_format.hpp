// The choice of the window framebuffer's format: colours go to the window unchanged, so the
// first format without an sRGB conversion wins.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

namespace quillon {

struct SurfaceFormat {
  std::string_view name;
  int red_bits = 8;
  int green_bits = 8;
  int blue_bits = 8;
  int alpha_bits = 0;
  bool srgb = false;
};

// Index of the first format that is not sRGB; the first one when all are; nothing (npos) for an
// empty list.
std::size_t choose_surface_format(std::span<const SurfaceFormat> formats);

// What the windowing system offers for a GL ES window, in its order of preference.
std::span<const SurfaceFormat> offered_surface_formats();

}  // namespace quillon
