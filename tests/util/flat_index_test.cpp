#include "util/flat_index.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace quillon {
namespace {

TEST(NameIndex, FindsEveryNameThroughGrowthAndKeepsTheFirstPosition) {
  std::vector<std::string> names;
  const auto name_at = [&](std::uint32_t position) -> const std::string& {
    return names[position];
  };
  NameIndex index;
  EXPECT_EQ(index.find("a", name_at), NameIndex::kMissing);  // nothing allocated yet
  // Names that differ in one byte, in the word part or the tail, and the empty name.
  for (int i = 0; i < 5000; ++i) {
    names.push_back(i == 0 ? "" : "name-" + std::to_string(i));
    const auto position = static_cast<std::uint32_t>(names.size() - 1);
    EXPECT_EQ(index.insert(names.back(), position, name_at), position);
  }
  EXPECT_EQ(index.size(), 5000u);
  for (std::uint32_t i = 0; i < names.size(); ++i) EXPECT_EQ(index.find(names[i], name_at), i);
  EXPECT_EQ(index.find("name-5000", name_at), NameIndex::kMissing);
  EXPECT_EQ(index.find("name-1 ", name_at), NameIndex::kMissing);

  // A name already there keeps its position; the new one is not stored.
  EXPECT_EQ(index.insert("name-17", 4999, name_at), 17u);
  EXPECT_EQ(index.size(), 5000u);
  EXPECT_EQ(index.find("name-17", name_at), 17u);
}

// Slots that all land on the last slot of the table: every probe runs on from there, past the
// end to the first slot, and only the predicate tells the entries apart.
struct CollidingSlot {
  std::uint32_t key = 0;  // 0: free
  bool free() const { return key == 0; }
  std::uint64_t hash() const { return UINT64_MAX; }
};

TEST(FlatIndex, KeepsEntriesApartWhenAllHashesCollide) {
  FlatIndex<CollidingSlot> index;
  const auto key_is = [](std::uint32_t key) {
    return [key](const CollidingSlot& slot) { return slot.key == key; };
  };
  for (std::uint32_t key = 1; key <= 100; ++key) {
    const auto [slot, added] = index.insert(CollidingSlot{key}, key_is(key));
    EXPECT_TRUE(added);
    EXPECT_EQ(slot.key, key);
  }
  EXPECT_FALSE(index.insert(CollidingSlot{42}, key_is(42)).second);
  EXPECT_EQ(index.size(), 100u);
  for (std::uint32_t key = 1; key <= 100; ++key) {
    const CollidingSlot* found = index.find(UINT64_MAX, key_is(key));
    ASSERT_NE(found, nullptr) << key;
    EXPECT_EQ(found->key, key);
  }
  EXPECT_EQ(index.find(UINT64_MAX, key_is(101)), nullptr);
}

}  // namespace
}  // namespace quillon
