// A set of event numbers held as a bit set: constant-time insert, erase and test, and an
// ascending listing that skips empty words.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace quillon {

class EventSet {
 public:
  explicit EventSet(std::size_t event_count = 0) : words_((event_count + 63) / 64, 0) {}

  bool contains(std::uint64_t event) const { return (words_[event / 64] >> (event % 64)) & 1u; }
  void set(std::uint64_t event, bool member) {
    const std::uint64_t bit = std::uint64_t{1} << (event % 64);
    if (member) {
      words_[event / 64] |= bit;
    } else {
      words_[event / 64] &= ~bit;
    }
  }

  // The members, ascending.
  std::vector<std::uint64_t> list() const {
    std::vector<std::uint64_t> members;
    for (std::size_t w = 0; w < words_.size(); ++w) {
      for (std::uint64_t word = words_[w]; word != 0; word &= word - 1) {
        members.push_back(w * 64 + static_cast<std::uint64_t>(std::countr_zero(word)));
      }
    }
    return members;
  }

  friend bool operator==(const EventSet&, const EventSet&) = default;

 private:
  std::vector<std::uint64_t> words_;
};

}  // namespace quillon
