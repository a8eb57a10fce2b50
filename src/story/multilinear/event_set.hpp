// A set of event numbers held as a bit set: constant-time insert, erase and test, and an
// ascending listing whose cost follows the members, not the story's size.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace quillon {

class EventSet {
 public:
  explicit EventSet(std::size_t event_count = 0) {
    // Each level above the members has one bit per word of the level below, set while that
    // word is not 0, up to a level of one word.
    std::size_t bits = event_count;
    do {
      levels_.emplace_back((bits + 63) / 64, 0);
      bits = levels_.back().size();
    } while (bits > 1);
  }

  bool contains(std::uint64_t event) const { return (levels_[0][event / 64] >> (event % 64)) & 1u; }
  void set(std::uint64_t event, bool member) {
    for (std::vector<std::uint64_t>& level : levels_) {
      std::uint64_t& word = level[event / 64];
      const bool was_empty = word == 0;
      const std::uint64_t bit = std::uint64_t{1} << (event % 64);
      word = member ? word | bit : word & ~bit;
      if (was_empty == (word == 0)) return;  // the levels above still say the same
      event /= 64;
    }
  }

  // The members, ascending.
  std::vector<std::uint64_t> list() const {
    std::vector<std::uint64_t> members;
    append(levels_.size() - 1, 0, members);
    return members;
  }

  friend bool operator==(const EventSet&, const EventSet&) = default;

 private:
  // The members under word `w` of `level`.
  void append(std::size_t level, std::size_t w, std::vector<std::uint64_t>& members) const {
    if (w >= levels_[level].size()) return;
    for (std::uint64_t word = levels_[level][w]; word != 0; word &= word - 1) {
      const std::size_t below = w * 64 + static_cast<std::size_t>(std::countr_zero(word));
      if (level == 0) {
        members.push_back(below);
      } else {
        append(level - 1, below, members);
      }
    }
  }

  std::vector<std::vector<std::uint64_t>> levels_;  // levels_[0]: one bit per event
};

}  // namespace quillon
