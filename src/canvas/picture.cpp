/*
 * Shrinks an RGBA picture by averaging blocks of source pixels. Each output row and column is
 * mapped to a run of source rows and columns, and the four channels of the block where they cross
 * are summed and divided by its pixel count. The runs meet without gap or overlap, so each source
 * pixel counts once.
 */
#include "canvas/picture.hpp"

#include <algorithm>
#include <cstddef>

namespace quillon {

Picture shrink_picture(std::span<const std::uint8_t> rgba, PixelSize from, PixelSize to) {
  if (from.width <= 0 || from.height <= 0 ||
      rgba.size() < static_cast<std::size_t>(from.width) * from.height * 4) {
    return {};
  }
  to.width = std::clamp(to.width, 1, from.width);
  to.height = std::clamp(to.height, 1, from.height);
  Picture out{to, std::vector<std::uint8_t>(static_cast<std::size_t>(to.width) * to.height * 4)};
  const auto span_of = [](int index, int count, int source) {
    // Output pixel `index` of `count` covers source pixels [first, last); never an empty run.
    const int first = static_cast<int>(static_cast<long long>(index) * source / count);
    // This is the same formula as the next index's first, which is what joins the runs: 5 pixels
    // into 2 give [0, 2) and [2, 5).
    const int last = static_cast<int>(static_cast<long long>(index + 1) * source / count);
    return std::pair{first, std::max(last, first + 1)};
  };
  const std::size_t row = static_cast<std::size_t>(from.width) * 4;
  for (int y = 0; y < to.height; ++y) {
    const auto [top, bottom] = span_of(y, to.height, from.height);
    for (int x = 0; x < to.width; ++x) {
      const auto [left, right] = span_of(x, to.width, from.width);
      std::uint64_t sums[4] = {};
      for (int sy = top; sy < bottom; ++sy) {
        const std::uint8_t* pixel = rgba.data() + sy * row + static_cast<std::size_t>(left) * 4;
        for (int sx = left; sx < right; ++sx, pixel += 4) {
          for (int c = 0; c < 4; ++c) sums[c] += pixel[c];
        }
      }
      const std::uint64_t count = static_cast<std::uint64_t>(bottom - top) * (right - left);
      std::uint8_t* target = out.rgba.data() + (static_cast<std::size_t>(y) * to.width + x) * 4;
      for (int c = 0; c < 4; ++c) {
        // Adding half the count rounds to the nearest value: a sum of 7 over 4 pixels gives (7 +
        // 2) / 4 = 2, not 1.
        target[c] = static_cast<std::uint8_t>((sums[c] + count / 2) / count);
      }
    }
  }
  return out;
}

}  // namespace quillon
