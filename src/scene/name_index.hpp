// A flat index from names to their positions in a list its owner keeps. A story may name a
// hundred thousand settings, and a table of that many nodes outgrows the cache: here a slot is
// eight bytes (a 32-bit hash and the position), a lookup touches one slot and reads a name only
// where the hashes agree, and growing never reads the names again.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

namespace quillon {

// A hash of a short name whose low bits (the ones a table index takes) depend on every byte.
inline std::uint64_t name_hash(std::string_view name) {
  std::uint64_t h = 0x9e3779b97f4a7c15ull ^ name.size();
  std::size_t i = 0;
  for (; i + 8 <= name.size(); i += 8) {
    std::uint64_t word;
    std::memcpy(&word, name.data() + i, sizeof word);
    h = (h ^ word) * 0xff51afd7ed558ccdull;
    h ^= h >> 32;
  }
  for (; i < name.size(); ++i) h = (h ^ static_cast<unsigned char>(name[i])) * 0x100000001b3ull;
  h ^= h >> 29;
  h *= 0xc4ceb9fe1a85ec53ull;
  return h ^ (h >> 32);
}

class NameIndex {
 public:
  static constexpr std::uint32_t kMissing = UINT32_MAX;

  // The position stored for `name`, or kMissing. `name_at(position)` gives the owner's name at
  // a position.
  template <typename NameAt>
  std::uint32_t find(std::string_view name, const NameAt& name_at) const {
    if (slots_.empty()) return kMissing;
    const auto tag = static_cast<std::uint32_t>(name_hash(name));
    for (std::size_t i = tag & mask();; i = (i + 1) & mask()) {
      const Slot& slot = slots_[i];
      if (slot.position == kMissing) return kMissing;
      if (slot.tag == tag && std::string_view(name_at(slot.position)) == name) {
        return slot.position;
      }
    }
  }

  // Stores `position` for `name` unless the name is there already; the position stored for
  // it either way.
  template <typename NameAt>
  std::uint32_t insert(std::string_view name, std::uint32_t position, const NameAt& name_at) {
    // At most half full, so probe runs stay short.
    if ((count_ + 1) * 2 > slots_.size()) grow();
    const auto tag = static_cast<std::uint32_t>(name_hash(name));
    std::size_t i = tag & mask();
    for (;; i = (i + 1) & mask()) {
      const Slot& slot = slots_[i];
      if (slot.position == kMissing) break;
      if (slot.tag == tag && std::string_view(name_at(slot.position)) == name) {
        return slot.position;
      }
    }
    slots_[i] = Slot{tag, position};
    ++count_;
    return position;
  }

 private:
  struct Slot {
    std::uint32_t tag = 0;
    std::uint32_t position = kMissing;  // kMissing: a free slot
  };
  std::size_t mask() const { return slots_.size() - 1; }
  void grow() {
    Slots old = std::exchange(slots_, {});
    slots_.resize(std::max<std::size_t>(16, old.size() * 2));
    for (const Slot& slot : old) {
      if (slot.position == kMissing) continue;
      std::size_t i = slot.tag & mask();
      while (slots_[i].position != kMissing) i = (i + 1) & mask();
      slots_[i] = slot;
    }
  }

  using Slots = std::vector<Slot>;
  Slots slots_;  // a power of two of them
  std::size_t count_ = 0;
};

}  // namespace quillon
