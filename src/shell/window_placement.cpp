#include "shell/window_placement.hpp"

#include <algorithm>
#include <cmath>

namespace quillon {

std::optional<PixelRect> place_window(std::uint64_t width, std::uint64_t height, PixelRect usable) {
  if (usable.width <= 0 || usable.height <= 0 || width == 0 || height == 0) return std::nullopt;
  const double wide = static_cast<double>(width);
  const double high = static_cast<double>(height);
  const double scale = std::min({1.0, usable.width / wide, usable.height / high});
  // Each side rounded to the nearest pixel keeps the ratio as closely as whole pixels can; the
  // side that limits the scale takes the area's whole extent.
  const auto fitted = [](double side, int room) {
    return static_cast<int>(std::clamp<long>(std::lround(side), 1, room));
  };
  const int fitted_width = fitted(wide * scale, usable.width);
  const int fitted_height = fitted(high * scale, usable.height);
  return PixelRect{.x = usable.x + (usable.width - fitted_width) / 2,
                   .y = usable.y + (usable.height - fitted_height) / 2,
                   .width = fitted_width,
                   .height = fitted_height};
}

}  // namespace quillon
