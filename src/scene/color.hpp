// The colour value syntax of the scene settings (the Color type is in util/geometry.hpp).
#pragma once

#include <optional>
#include <string_view>

#include "util/geometry.hpp"

namespace quillon {

// One of the eight colour names, or 1, 2, 3, 4, 6 or 8 hexadecimal digits without a prefix
// (grey, grey, rgb, rgba, rrggbb, rrggbbaa; a single digit stands for itself doubled; alpha is
// ff where not given). Anything else is nullopt.
std::optional<Color> parse_color(std::string_view text);

}  // namespace quillon
