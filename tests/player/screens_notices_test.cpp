// Where notices stack and how they fade, without a player.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "player/screens/notices.hpp"

namespace quillon {
namespace {

TEST(NoticePlacement, StacksFromTheTopAroundTheKeptClearBand) {
  using Tops = std::vector<std::optional<float>>;
  // A view 9 high: the first notice just below -4.5, each 0.4 high with a gap of 0.15.
  const struct {
    std::size_t count;
    std::optional<KeptClear> kept;
    Tops expected;
  } cases[] = {
      {3, std::nullopt, {-4.35f, -3.8f, -3.25f}},
      // A box below them changes nothing.
      {2, KeptClear{2, 4}, {-4.35f, -3.8f}},
      // A box at the top: they start below it.
      {2, KeptClear{-4.5f, -2}, {-1.85f, -1.3f}},
      // A band between the first and the second: the second goes past it.
      {2, KeptClear{-3.5f, 0}, {-4.35f, 0.15f}},
      // No room below the band: those are not placed.
      {3, KeptClear{-3.5f, 4}, {-4.35f, std::nullopt, std::nullopt}},
  };
  for (const auto& c : cases) {
    const Tops tops = notice_tops(c.count, 0.4f, 9, c.kept);
    ASSERT_EQ(tops.size(), c.expected.size());
    for (std::size_t i = 0; i < tops.size(); ++i) {
      ASSERT_EQ(tops[i].has_value(), c.expected[i].has_value()) << c.count << " " << i;
      if (tops[i]) {
        EXPECT_NEAR(*tops[i], *c.expected[i], 1e-5f) << c.count << " " << i;
      }
    }
  }
}

TEST(NoticePlacement, OpacityHoldsThenFadesToNothing) {
  EXPECT_EQ(notice_opacity(10, 10), 1);
  EXPECT_EQ(notice_opacity(10, 11.5), 1);
  EXPECT_NEAR(notice_opacity(10, 11.75), 0.5f, 1e-6f);
  EXPECT_EQ(notice_opacity(10, 12), 0);
  EXPECT_EQ(notice_opacity(10, 20), 0);
}

}  // namespace
}  // namespace quillon
