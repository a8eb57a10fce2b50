// Where the window opens: at its configured inner size where that fits the display's usable
// area (the screen less its panels and docks), else scaled down to fit with its aspect ratio
// kept; centred in that area either way, so no part of it starts off the screen.
#pragma once

#include <cstdint>
#include <optional>

#include "shell/draw_list.hpp"

namespace quillon {

// The window's inner rectangle in screen pixels for a configured size of `width` x `height`
// in the usable area `usable`. None when the area is empty (the display did not say) or the
// configured size has no area: the window system then places the window at its given size.
std::optional<PixelRect> place_window(std::uint64_t width, std::uint64_t height, PixelRect usable);

}  // namespace quillon
