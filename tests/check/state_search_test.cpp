#include "story/state_search.hpp"

#include <gtest/gtest.h>

#include <string>

namespace quillon::check {
namespace {

TEST(HashSet, KeepsEachHashOnceThroughGrowth) {
  HashSet set;
  for (std::uint64_t i = 0; i < 10000; ++i) EXPECT_TRUE(set.insert(hash_bytes(std::to_string(i))));
  for (std::uint64_t i = 0; i < 10000; ++i) EXPECT_FALSE(set.insert(hash_bytes(std::to_string(i))));
  EXPECT_EQ(set.size(), 10000u);
  // 0 marks an empty slot; a hash of 0 still counts.
  EXPECT_TRUE(set.insert(0));
  EXPECT_FALSE(set.insert(0));
}

TEST(HashBytes, DependsOnLengthAndEveryByte) {
  EXPECT_NE(hash_bytes(std::string(8, '\0')), hash_bytes(std::string(16, '\0')));
  EXPECT_NE(hash_bytes(std::string("\0\0\0\0\0\0\0\1", 8)), hash_bytes(std::string(8, '\0')));
  EXPECT_NE(hash_bytes("abcdefghi"), hash_bytes("abcdefghj"));
  // Long inputs go through the striped lanes: a change in any lane or in the tail counts.
  const std::string base(1000, 'x');
  for (const std::size_t at : {0u, 8u, 16u, 24u, 31u, 500u, 991u, 999u}) {
    std::string changed = base;
    changed[at] = 'y';
    EXPECT_NE(hash_bytes(changed), hash_bytes(base)) << at;
  }
}

}  // namespace
}  // namespace quillon::check
