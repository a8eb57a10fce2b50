#include "story/multilinear/aspect_table.hpp"

#include <algorithm>
#include <cassert>

namespace quillon {

std::optional<AspectIndex> AspectTable::find(std::string_view name) const {
  const auto it = by_name_.find(name);
  if (it == by_name_.end()) return std::nullopt;
  return it->second;
}

AspectIndex AspectTable::add(std::string name, std::string first_value) {
  assert(!find(name));
  const AspectIndex index = aspects_.size();
  by_name_.emplace(name, index);
  values_by_name_.emplace_back();
  aspects_.push_back(Aspect{std::move(name), {std::move(first_value)}});
  return index;
}

std::optional<AspectValue> AspectTable::find_value(AspectIndex aspect,
                                                   std::string_view value) const {
  const auto& names = aspects_[aspect].values;
  if (names.size() <= kScannedValues) {
    const auto it = std::ranges::find(names, value);
    if (it == names.end()) return std::nullopt;
    return static_cast<AspectValue>(it - names.begin());
  }
  const auto& index = values_by_name_[aspect];
  const auto it = index.find(value);
  if (it == index.end()) return std::nullopt;
  return it->second;
}

AspectValue AspectTable::add_value(AspectIndex aspect, std::string value) {
  assert(!find_value(aspect, value));
  auto& names = aspects_[aspect].values;
  const AspectValue added = names.size();
  names.push_back(std::move(value));
  auto& index = values_by_name_[aspect];
  if (names.size() > kScannedValues) {
    if (index.empty()) {
      for (AspectValue v = 0; v < names.size(); ++v) index.emplace(names[v], v);
    } else {
      index.emplace(names.back(), added);
    }
  }
  return added;
}

}  // namespace quillon
