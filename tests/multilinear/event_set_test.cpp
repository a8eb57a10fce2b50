#include "story/multilinear/event_set.hpp"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <vector>

namespace quillon {
namespace {

// Sizes on both sides of the word and summary boundaries; members set and cleared at random,
// with the first and last events among them.
TEST(EventSet, ListsItsMembersAscendingAtEverySize) {
  std::mt19937 random(7);
  for (const std::size_t size : {1u, 63u, 64u, 65u, 4095u, 4096u, 4097u, 300000u}) {
    EventSet set(size);
    std::set<std::uint64_t> expected;
    for (int step = 0; step < 2000; ++step) {
      const std::uint64_t event = step % 7 == 0 ? (step % 2 ? size - 1 : 0) : random() % size;
      const bool member = random() % 3 != 0;
      set.set(event, member);
      if (member) {
        expected.insert(event);
      } else {
        expected.erase(event);
      }
      ASSERT_EQ(set.contains(event), member) << size;
    }
    EXPECT_EQ(set.list(), std::vector<std::uint64_t>(expected.begin(), expected.end())) << size;
    for (const std::uint64_t event : expected) set.set(event, false);
    EXPECT_TRUE(set.list().empty()) << size;
    EXPECT_EQ(set, EventSet(size)) << size;
  }
  EXPECT_TRUE(EventSet(0).list().empty());
}

}  // namespace
}  // namespace quillon
