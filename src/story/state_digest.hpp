// How an engine keys its state for the story checker's search: a 64-bit digest of numbered
// slots (a place's tokens, an aspect's value, a position). The digest is the sum of one mixed
// term per slot whose value is not 0, so a step that changes a few slots updates it in as many
// additions, however large the state is.
#pragma once

#include <cstdint>

namespace quillon {

// The term of one slot holding `value`; 0 for the value 0, so an all-zero state has digest 0.
// Distinct (slot, value) pairs give unrelated terms: two states share a digest by chance alone,
// about once in 2^64 pairs.
constexpr std::uint64_t digest_term(std::uint64_t slot, std::uint64_t value) {
  // The finaliser of splitmix64: every input bit reaches every output bit.
  const auto mix = [](std::uint64_t x) {
    x ^= x >> 30;
    x *= 0xBF58476D1CE4E5B9ULL;
    x ^= x >> 27;
    x *= 0x94D049BB133111EBULL;
    x ^= x >> 31;
    return x;
  };
  return value == 0 ? 0 : mix(mix(slot + 0x9E3779B97F4A7C15ULL) + value);
}

class StateDigest {
 public:
  // The slot's value went from `from` to `to`.
  void change(std::uint64_t slot, std::uint64_t from, std::uint64_t to) {
    sum_ += digest_term(slot, to) - digest_term(slot, from);
  }
  std::uint64_t value() const { return sum_; }

 private:
  std::uint64_t sum_ = 0;  // wrapping
};

}  // namespace quillon
