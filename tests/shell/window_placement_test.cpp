// Where the window opens: its configured size where that fits the usable area, else scaled down
// to it with the aspect ratio kept, centred in that area.
#include "shell/window_placement.hpp"

#include <gtest/gtest.h>

namespace quillon {

void PrintTo(const PixelRect& r, std::ostream* out) {
  *out << r.width << "x" << r.height << " at " << r.x << "," << r.y;
}

namespace {

TEST(WindowPlacement, FitsAndCentresInTheUsableArea) {
  struct Case {
    std::uint64_t width, height;
    PixelRect usable;
    PixelRect placed;
  };
  const Case cases[] = {
      // Fits: the configured size, centred.
      {1280, 720, {0, 0, 1920, 1080}, {320, 180, 1280, 720}},
      {1920, 1080, {0, 0, 1920, 1080}, {0, 0, 1920, 1080}},
      // Too large: scaled down with its ratio, the limiting side filling the area.
      {1920, 1080, {0, 0, 1280, 720}, {0, 0, 1280, 720}},
      {1920, 1080, {0, 0, 1280, 800}, {0, 40, 1280, 720}},
      {1920, 1080, {0, 0, 1366, 768}, {0, 0, 1365, 768}},
      // Too high only: the height limits, the width follows it.
      {1200, 1600, {0, 0, 1920, 1080}, {555, 0, 810, 1080}},
      // A panel above and a dock at the left: the area starts past them.
      {1920, 1080, {64, 32, 1216, 688}, {64, 34, 1216, 684}},
      // A second display to the right of the first.
      {1280, 720, {1920, 0, 1280, 1024}, {1920, 152, 1280, 720}},
      // Absurdly large or thin: still inside, at least a pixel a side.
      {1ull << 40, 1ull << 40, {0, 0, 1280, 720}, {280, 0, 720, 720}},
      {100000, 1, {0, 0, 1280, 720}, {0, 359, 1280, 1}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(place_window(c.width, c.height, c.usable), c.placed)
        << c.width << "x" << c.height << " in " << c.usable.width << "x" << c.usable.height;
  }
}

TEST(WindowPlacement, NothingToGoByLeavesThePlaceToTheWindowSystem) {
  EXPECT_EQ(place_window(1920, 1080, {0, 0, 0, 0}), std::nullopt);
  EXPECT_EQ(place_window(0, 1080, {0, 0, 1280, 720}), std::nullopt);
}

}  // namespace
}  // namespace quillon
