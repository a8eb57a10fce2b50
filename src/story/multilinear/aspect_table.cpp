#include "story/multilinear/aspect_table.hpp"

#include <algorithm>
#include <cassert>
#include <functional>

namespace quillon {

namespace {

std::uint64_t name_hash(std::string_view name) {
  return std::hash<std::string_view>{}(name);
}

// The slot of the entry with this hash that `matches`, or the empty slot where it would go.
template <typename Matches>
std::size_t probe(const std::vector<AspectTableSlot>& slots, std::uint64_t hash,
                  Matches&& matches) {
  const std::size_t mask = slots.size() - 1;
  for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
    const AspectTableSlot& slot = slots[i];
    if (slot.entry == 0 || (slot.hash == hash && matches(slot.entry - 1))) return i;
  }
}

// Puts an entry not yet there into the slots, which hold `used` entries, doubling them when
// more than half would be used.
void insert(std::vector<AspectTableSlot>& slots, std::size_t used, std::uint64_t hash,
            std::uint64_t entry) {
  if (2 * (used + 1) > slots.size()) {
    std::vector<AspectTableSlot> grown(std::max<std::size_t>(16, 2 * slots.size()));
    for (const AspectTableSlot& slot : slots) {
      if (slot.entry == 0) continue;
      const std::size_t i = probe(grown, slot.hash, [](std::uint64_t) { return false; });
      grown[i] = slot;
    }
    slots = std::move(grown);
  }
  const std::size_t i = probe(slots, hash, [](std::uint64_t) { return false; });
  slots[i] = AspectTableSlot{hash, entry};
}

}  // namespace

std::optional<AspectIndex> AspectTable::find(std::string_view name) const {
  if (aspect_slots_.empty()) return std::nullopt;
  const std::uint64_t hash = name_hash(name);
  const std::size_t i =
      probe(aspect_slots_, hash, [&](std::uint64_t index) { return aspects_[index].name == name; });
  if (aspect_slots_[i].entry == 0) return std::nullopt;
  return aspect_slots_[i].entry - 1;
}

AspectIndex AspectTable::add(std::string name, std::string first_value) {
  assert(!find(name));
  const AspectIndex index = aspects_.size();
  insert(aspect_slots_, index, name_hash(name), index + 1);
  Aspect& aspect = aspects_.emplace_back();
  aspect.name = std::move(name);
  // Room for the few values most aspects get, so that they do not grow one by one.
  aspect.values.reserve(4);
  aspect.values.push_back(std::move(first_value));
  return index;
}

std::uint64_t AspectTable::value_hash(AspectIndex aspect, std::string_view value) const {
  // The aspect is mixed in so that the same value name of different aspects lands apart.
  return name_hash(value) ^ ((aspect + 1) * 0x9E3779B97F4A7C15ULL);
}

std::optional<AspectValue> AspectTable::find_value(AspectIndex aspect,
                                                   std::string_view value) const {
  const auto& names = aspects_[aspect].values;
  if (names.size() <= kScannedValues) {
    const auto it = std::ranges::find(names, value);
    if (it == names.end()) return std::nullopt;
    return static_cast<AspectValue>(it - names.begin());
  }
  const std::size_t i = probe(value_slots_, value_hash(aspect, value), [&](std::uint64_t entry) {
    const IndexedValue& indexed = indexed_values_[entry];
    return indexed.aspect == aspect && names[indexed.value] == value;
  });
  if (value_slots_[i].entry == 0) return std::nullopt;
  return indexed_values_[value_slots_[i].entry - 1].value;
}

void AspectTable::index_value(AspectIndex aspect, AspectValue value) {
  const std::size_t entry = indexed_values_.size();
  insert(value_slots_, entry, value_hash(aspect, aspects_[aspect].values[value]), entry + 1);
  indexed_values_.push_back(IndexedValue{aspect, value});
}

AspectValue AspectTable::add_value(AspectIndex aspect, std::string value) {
  assert(!find_value(aspect, value));
  auto& names = aspects_[aspect].values;
  const AspectValue added = names.size();
  names.push_back(std::move(value));
  if (names.size() == kScannedValues + 1) {
    for (AspectValue v = 0; v < names.size(); ++v) index_value(aspect, v);
  } else if (names.size() > kScannedValues + 1) {
    index_value(aspect, added);
  }
  return added;
}

}  // namespace quillon
