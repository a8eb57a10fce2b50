// The aspects of a multilinear story: named variables, each with an ordered list of named values.
// Aspects and values are numbered in the order they are added; value 0 is the start value.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace quillon {

using AspectIndex = std::size_t;
using AspectValue = std::uint64_t;

struct Aspect {
  std::string name;
  std::vector<std::string> values;  // never empty; each name at most once
};

// Adds aspects and values by name and finds them again by exact name. Names are not checked
// here: the readers test their characters before they add anything.
class AspectTable {
 public:
  std::optional<AspectIndex> find(std::string_view name) const;
  // The aspect must not exist yet.
  AspectIndex add(std::string name, std::string first_value);
  std::optional<AspectValue> find_value(AspectIndex aspect, std::string_view value) const;
  // The value must not exist yet in that aspect.
  AspectValue add_value(AspectIndex aspect, std::string value);

  std::size_t size() const { return aspects_.size(); }
  const Aspect& operator[](AspectIndex index) const { return aspects_[index]; }
  const std::vector<Aspect>& list() const { return aspects_; }

 private:
  std::vector<Aspect> aspects_;
  std::unordered_map<std::string, AspectIndex> by_name_;
  std::vector<std::unordered_map<std::string, AspectValue>> values_by_name_;
};

}  // namespace quillon
