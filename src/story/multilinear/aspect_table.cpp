/*
 * Keeps a list of aspects with their values and finds both by name. Aspect names go through a name
 * index. Values are scanned while an aspect has few of them, and go through one hash index shared
 * by the aspects once it has more than kScannedValues. Lookups read the names back from the list,
 * so an aspect or a value has to be in the list before it is indexed.
 */
#include "story/multilinear/aspect_table.hpp"

#include <algorithm>
#include <cassert>

namespace quillon {

namespace {

struct AspectNameAt {
  const AspectList& aspects;
  const std::string& operator()(std::uint32_t index) const { return aspects[index].name; }
};

}  // namespace

std::optional<AspectIndex> AspectTable::find(std::string_view name) const {
  const std::uint32_t index = aspect_index_.find(name, AspectNameAt{aspects_});
  if (index == NameIndex::kMissing) return std::nullopt;
  return index;
}

AspectIndex AspectTable::add(std::string name, std::string first_value) {
  assert(!find(name));
  const AspectIndex index = aspects_.size();
  assert(index < NameIndex::kMissing);
  Aspect& aspect = aspects_.emplace_back();
  aspect.name = std::move(name);
  // Room for the few values most aspects get, so that they do not grow one by one.
  aspect.values.reserve(4);
  aspect.values.push_back(std::move(first_value));
  aspect_index_.insert(aspect.name, static_cast<std::uint32_t>(index), AspectNameAt{aspects_});
  return index;
}

// Adding 1 keeps aspect 0 from multiplying to zero, which would leave its hashes unmixed. The
// result is cut to 32 bits, so equal tags do not prove equal values.
std::uint32_t AspectTable::value_tag(AspectIndex aspect, std::string_view value) {
  // The aspect is mixed in so that the same value name of different aspects lands apart.
  return static_cast<std::uint32_t>(name_hash(value) ^ ((aspect + 1) * 0x9E3779B97F4A7C15ULL));
}

std::optional<AspectValue> AspectTable::find_value(AspectIndex aspect,
                                                   std::string_view value) const {
  const auto& names = aspects_[aspect].values;
  if (names.size() <= kScannedValues) {
    const auto it = std::ranges::find(names, value);
    if (it == names.end()) return std::nullopt;
    return static_cast<AspectValue>(it - names.begin());
  }
  const std::uint32_t tag = value_tag(aspect, value);
  // The tag is compared first as a cheap filter; the aspect and the name then decide, since
  // different values can share a tag.
  const PositionSlot* slot = value_index_.find(tag, [&](const PositionSlot& candidate) {
    const IndexedValue& indexed = indexed_values_[candidate.position];
    return candidate.tag == tag && indexed.aspect == aspect && names[indexed.value] == value;
  });
  if (slot == nullptr) return std::nullopt;
  return indexed_values_[slot->position].value;
}

void AspectTable::index_value(AspectIndex aspect, AspectValue value) {
  assert(indexed_values_.size() < PositionSlot::kFree);
  const auto position = static_cast<std::uint32_t>(indexed_values_.size());
  indexed_values_.push_back(IndexedValue{aspect, value});
  // Only values not indexed yet come here: no slot can be theirs.
  value_index_.insert(PositionSlot{value_tag(aspect, aspects_[aspect].values[value]), position},
                      [](const PositionSlot&) { return false; });
}

AspectValue AspectTable::add_value(AspectIndex aspect, std::string value) {
  assert(!find_value(aspect, value));
  auto& names = aspects_[aspect].values;
  const AspectValue added = names.size();
  assert(added < UINT32_MAX);  // changes hold values in 32 bits
  names.push_back(std::move(value));
  // Crossing the limit indexes every value of the aspect at once, the new one included, since the
  // earlier ones were only scanned until now. If the limit were 8, the ninth value would index all
  // nine, the tenth just itself.
  if (names.size() == kScannedValues + 1) {
    for (AspectValue v = 0; v < names.size(); ++v) index_value(aspect, v);
  } else if (names.size() > kScannedValues + 1) {
    index_value(aspect, added);
  }
  return added;
}

}  // namespace quillon
