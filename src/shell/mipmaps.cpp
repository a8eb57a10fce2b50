#include "shell/mipmaps.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

namespace quillon {
namespace {

// Where the centre of texel `index` of a level `to` texels long samples the level above, `from`
// texels long: the two neighbours and the weight of the second in 1/256.
struct Tap {
  int first = 0;
  int second = 0;
  int weight = 0;
};

std::vector<Tap> taps(int from, int to) {
  std::vector<Tap> out(static_cast<std::size_t>(to));
  for (int i = 0; i < to; ++i) {
    const float at =
        (static_cast<float>(i) + 0.5f) / static_cast<float>(to) * static_cast<float>(from) - 0.5f;
    const float floor = std::floor(at);
    const int first = static_cast<int>(floor);
    out[i] = {std::clamp(first, 0, from - 1), std::clamp(first + 1, 0, from - 1),
              static_cast<int>(std::lround((at - floor) * 256.0f))};
  }
  return out;
}

int lerp(int a, int b, int weight) {
  // Rounded to nearest; an arithmetic shift, so a falling step rounds the same way.
  return a + (((b - a) * weight + 128) >> 8);
}

DecodedImage half(const DecodedImage& above) {
  DecodedImage level;
  level.width = std::max(above.width / 2, 1);
  level.height = std::max(above.height / 2, 1);
  level.rgba.resize(static_cast<std::size_t>(level.width) * level.height * 4);
  const std::vector<Tap> columns = taps(above.width, level.width);
  const std::vector<Tap> rows = taps(above.height, level.height);
  const std::size_t above_row = static_cast<std::size_t>(above.width) * 4;
  std::uint8_t* out = level.rgba.data();
  for (const Tap& row : rows) {
    const std::uint8_t* top = above.rgba.data() + row.first * above_row;
    const std::uint8_t* bottom = above.rgba.data() + row.second * above_row;
    for (const Tap& column : columns) {
      const std::size_t left = static_cast<std::size_t>(column.first) * 4;
      const std::size_t right = static_cast<std::size_t>(column.second) * 4;
      for (std::size_t c = 0; c < 4; ++c) {
        const int upper = lerp(top[left + c], top[right + c], column.weight);
        const int lower = lerp(bottom[left + c], bottom[right + c], column.weight);
        *out++ = static_cast<std::uint8_t>(lerp(upper, lower, row.weight));
      }
    }
  }
  return level;
}

}  // namespace

std::vector<DecodedImage> make_mipmaps(const DecodedImage& base) {
  std::vector<DecodedImage> levels;
  if (base.width <= 0 || base.height <= 0) return levels;
  const DecodedImage* above = &base;
  while (above->width > 1 || above->height > 1) {
    levels.push_back(half(*above));
    above = &levels.back();
  }
  return levels;
}

}  // namespace quillon
