#include "story/multilinear/aspect_table.hpp"

#include <cassert>

namespace quillon {

std::optional<AspectIndex> AspectTable::find(std::string_view name) const {
  const auto it = by_name_.find(std::string(name));
  if (it == by_name_.end()) return std::nullopt;
  return it->second;
}

AspectIndex AspectTable::add(std::string name, std::string first_value) {
  assert(!find(name));
  const AspectIndex index = aspects_.size();
  by_name_.emplace(name, index);
  values_by_name_.push_back({{first_value, 0}});
  aspects_.push_back(Aspect{std::move(name), {std::move(first_value)}});
  return index;
}

std::optional<AspectValue> AspectTable::find_value(AspectIndex aspect,
                                                   std::string_view value) const {
  const auto& values = values_by_name_[aspect];
  const auto it = values.find(std::string(value));
  if (it == values.end()) return std::nullopt;
  return it->second;
}

AspectValue AspectTable::add_value(AspectIndex aspect, std::string value) {
  assert(!find_value(aspect, value));
  auto& values = aspects_[aspect].values;
  const AspectValue index = values.size();
  values_by_name_[aspect].emplace(value, index);
  values.push_back(std::move(value));
  return index;
}

}  // namespace quillon
