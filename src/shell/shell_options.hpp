// What opening the window needs: its inner size in physical pixels, the configured font files
// (slot order; none keeps the built-in font), how frames reach the window, and whether it opens
// filling the screen.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "fonts/font_slot.hpp"

namespace quillon {

// Frames are kept between presents so that a frame is drawn again only where it changed: either
// in the window's back buffer, never swapped, with the changed rectangles copied to the window
// (only where the window system can copy part of a back buffer and the renderer runs on the
// CPU, for which a copy of the whole window costs tens of milliseconds), or in an offscreen
// target copied into the back buffer, which is swapped in step with the display.
enum class PresentPath : std::uint8_t {
  automatic,      // the back buffer where it can be, else the offscreen target
  offscreen_swap  // always the offscreen target
};

struct ShellOptions {
  std::uint64_t width = 1920;  // pixels; W·S of the size setting
  std::uint64_t height = 1080;
  std::array<std::optional<std::string>, kFontSlotCount> font_paths;  // already joined
  PresentPath present_path = PresentPath::automatic;
  // The desktop's full screen, as the reader left it; `width` x `height` stays the size of the
  // window to come back to.
  bool fullscreen = false;
};

}  // namespace quillon
