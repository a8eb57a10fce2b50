#include "dialog/storage_arena.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quillon {
namespace {

// Arrays of every size and alignment taken one after another, through several pieces and one
// larger than any piece: each is aligned for its type, and what was written into each is still
// there once all are taken (no two share a byte).
TEST(StorageArena, ArraysStayApartAndAlignedAcrossPieces) {
  StorageArena arena;
  struct Taken {
    void* data;
    std::size_t bytes;
    unsigned char mark;
  };
  std::vector<Taken> taken;
  const auto fill = [&](auto span) {
    using T = typename decltype(span)::element_type;
    ASSERT_EQ(reinterpret_cast<std::uintptr_t>(span.data()) % alignof(T), 0u);
    const auto mark = static_cast<unsigned char>(taken.size() * 7 + 1);
    std::memset(span.data(), mark, span.size_bytes());
    taken.push_back({span.data(), span.size_bytes(), mark});
  };
  for (std::size_t round = 0; round < 400; ++round) {
    fill(arena.take<char>(round * 37 % 1001 + 1));
    fill(arena.take<std::uint32_t>(round % 13 + 1));
    fill(arena.take<std::uint64_t>(round * 11 % 700 + 1));
    fill(arena.take<std::uint16_t>(1));
  }
  fill(arena.take<std::uint64_t>(3 * 1024 * 1024));  // 24 MiB: more than any piece
  fill(arena.take<char>(5));
  EXPECT_TRUE(arena.take<std::uint64_t>(0).empty());
  EXPECT_GT(arena.reserved(), 24u * 1024 * 1024);

  const std::string text = "copied into the arena";
  const std::span<char> copy = arena.copy(std::span<const char>(text));
  EXPECT_EQ(std::string_view(copy.data(), copy.size()), text);

  for (std::size_t i = 0; i < taken.size(); ++i) {
    const auto* bytes = static_cast<const unsigned char*>(taken[i].data);
    for (std::size_t b = 0; b < taken[i].bytes; ++b) {
      if (bytes[b] != taken[i].mark) {
        ADD_FAILURE() << "array " << i << " overwritten at byte " << b;
        break;
      }
    }
  }
}

}  // namespace
}  // namespace quillon
