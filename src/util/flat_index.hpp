// A flat index for tables that grow large: small slots found by open addressing (linear probing
// over a power-of-two table, at most half full) instead of a node per entry, which a table of a
// hundred thousand names or a million states would scatter beyond the cache. A slot carries its
// hash, so growing never reads the keys again, and whatever the owner finds its entry by; the
// keys stay with the owner, which tells through a predicate whether a slot is the one sought.
#pragma once

#include <algorithm>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <type_traits>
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

// A slot: a value-initialised one is free; a used one gives the hash it was placed by.
template <typename Slot>
concept FlatIndexSlot = std::is_trivially_copyable_v<Slot> && std::default_initializable<Slot> &&
    requires(const Slot slot) {
  { slot.free() } -> std::same_as<bool>;
  { slot.hash() } -> std::convertible_to<std::uint64_t>;
};

template <FlatIndexSlot Slot>
class FlatIndex {
 public:
  std::size_t size() const { return count_; }

  // The used slot placed by `hash` for which `matches(slot)` holds, or nullptr.
  template <typename Matches>
  const Slot* find(std::uint64_t hash, const Matches& matches) const {
    if (slots_.empty()) return nullptr;
    for (std::size_t i = hash & mask();; i = (i + 1) & mask()) {
      const Slot& slot = slots_[i];
      if (slot.free()) return nullptr;
      if (matches(slot)) return &slot;
    }
  }

  // Places `added` (by its hash) unless a used slot of that hash `matches`. Gives the slot
  // that stays (the one found or `added`) and whether `added` was placed.
  template <typename Matches>
  std::pair<Slot, bool> insert(Slot added, const Matches& matches) {
    // At most half full, so probe runs stay short.
    if ((count_ + 1) * 2 > slots_.size()) grow();
    std::size_t i = static_cast<std::uint64_t>(added.hash()) & mask();
    for (;; i = (i + 1) & mask()) {
      const Slot& slot = slots_[i];
      if (slot.free()) break;
      if (matches(slot)) return {slot, false};
    }
    slots_[i] = added;
    ++count_;
    return {added, true};
  }

 private:
  std::size_t mask() const { return slots_.size() - 1; }
  // Growing reads only the slots, never the owner's keys.
  void grow() {
    std::vector<Slot> old = std::exchange(slots_, {});
    slots_.resize(std::max<std::size_t>(16, old.size() * 2));
    for (const Slot& slot : old) {
      if (slot.free()) continue;
      std::size_t i = static_cast<std::uint64_t>(slot.hash()) & mask();
      while (!slots_[i].free()) i = (i + 1) & mask();
      slots_[i] = slot;
    }
  }

  std::vector<Slot> slots_;  // a power of two of them, or none
  std::size_t count_ = 0;
};

// The slot of an index over positions in a list its owner keeps: eight bytes, the low 32 bits
// of the entry's hash (the tag) and its position.
struct PositionSlot {
  static constexpr std::uint32_t kFree = UINT32_MAX;
  std::uint32_t tag = 0;
  std::uint32_t position = kFree;
  bool free() const { return position == kFree; }
  std::uint32_t hash() const { return tag; }
};

// Names to their positions in a list the owner keeps; `name_at(position)` gives the name at a
// position, read only where the tags agree.
class NameIndex {
 public:
  static constexpr std::uint32_t kMissing = PositionSlot::kFree;

  std::size_t size() const { return index_.size(); }

  // The position stored for `name`, or kMissing.
  template <typename NameAt>
  std::uint32_t find(std::string_view name, const NameAt& name_at) const {
    const auto tag = static_cast<std::uint32_t>(name_hash(name));
    const PositionSlot* slot = index_.find(tag, same_name(tag, name, name_at));
    return slot == nullptr ? kMissing : slot->position;
  }

  // Stores `position` for `name` unless the name is there already; the position stored for
  // it either way.
  template <typename NameAt>
  std::uint32_t insert(std::string_view name, std::uint32_t position, const NameAt& name_at) {
    const auto tag = static_cast<std::uint32_t>(name_hash(name));
    return index_.insert(PositionSlot{tag, position}, same_name(tag, name, name_at)).first.position;
  }

 private:
  template <typename NameAt>
  static auto same_name(std::uint32_t tag, std::string_view name, const NameAt& name_at) {
    return [tag, name, &name_at](const PositionSlot& slot) {
      return slot.tag == tag && std::string_view(name_at(slot.position)) == name;
    };
  }

  FlatIndex<PositionSlot> index_;
};

}  // namespace quillon
