// What opening the window needs: its inner size in physical pixels, the configured font files
// (slot order; none keeps the built-in font).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "fonts/font_slot.hpp"

namespace quillon {

struct ShellOptions {
  std::uint64_t width = 1920;  // pixels; W·S of the size setting
  std::uint64_t height = 1080;
  std::array<std::optional<std::string>, kFontSlotCount> font_paths;  // already joined
};

}  // namespace quillon
