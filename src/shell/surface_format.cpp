/*
 * Picks the framebuffer format by walking a list in order of preference and taking the earliest
 * entry not marked sRGB.
 */
#include "shell/surface_format.hpp"

#include <algorithm>
#include <array>

namespace quillon {

std::size_t choose_surface_format(std::span<const SurfaceFormat> formats) {
  if (formats.empty()) return static_cast<std::size_t>(-1);
  const auto plain =
      std::find_if(formats.begin(), formats.end(), [](const SurfaceFormat& f) { return !f.srgb; });
  // For the list offered below, entry 0 is sRGB, so the result is 1, RGB8.
  return plain == formats.end() ? 0 : static_cast<std::size_t>(plain - formats.begin());
}

std::span<const SurfaceFormat> offered_surface_formats() {
  // Window systems list sRGB-capable configurations first where they have them.
  static constexpr std::array<SurfaceFormat, 3> kFormats{{
      {"RGBA8 sRGB", 8, 8, 8, 8, true},
      {"RGB8", 8, 8, 8, 0, false},
      {"RGB565", 5, 6, 5, 0, false},
  }};
  return kFormats;
}

}  // namespace quillon
