// Reducing a picture read back from a canvas: every pixel of the large one counts in the pixel
// of the small one that covers it.
#include "canvas/picture.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace quillon {
namespace {

// One channel value per pixel, the same in all four channels.
std::vector<std::uint8_t> grey(std::initializer_list<std::uint8_t> values) {
  std::vector<std::uint8_t> rgba;
  for (const std::uint8_t v : values) rgba.insert(rgba.end(), {v, v, v, v});
  return rgba;
}

TEST(ShrinkPicture, EachPixelIsTheAverageOfThoseItCovers) {
  const struct {
    std::vector<std::uint8_t> from;
    PixelSize from_size, to_size;
    Picture expected;
  } cases[] = {
      // 2 x 2 blocks.
      {grey({0, 100, 10, 20, 200, 40, 30, 60}),
       {4, 2},
       {2, 1},
       {{2, 1}, grey({85, 30})}},  // (0+100+200+40)/4, (10+20+30+60)/4
      // Uneven: the first pixel alone, then the other two.
      {grey({9, 1, 2}), {3, 1}, {2, 1}, {{2, 1}, grey({9, 2})}},
      // Larger than the picture: as it is; nothing asked: one pixel of everything.
      {grey({1, 2, 3, 4}), {2, 2}, {5, 5}, {{2, 2}, grey({1, 2, 3, 4})}},
      {grey({1, 2, 3, 6}), {2, 2}, {0, 0}, {{1, 1}, grey({3})}},
      // Bytes that do not fill the picture: nothing.
      {grey({1, 2, 3}), {2, 2}, {1, 1}, {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(shrink_picture(c.from, c.from_size, c.to_size), c.expected)
        << c.from_size.width << "x" << c.from_size.height << " to " << c.to_size.width << "x"
        << c.to_size.height;
  }
}

}  // namespace
}  // namespace quillon
