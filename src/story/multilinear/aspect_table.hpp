// The aspects of a multilinear story: named variables, each with an ordered list of named values.
// Aspects and values are numbered in the order they are added; value 0 is the start value.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "story/story_engine.hpp"
#include "util/flat_index.hpp"

namespace quillon {

using AspectIndex = std::size_t;

// A name and its value names (never empty; each name at most once).
using Aspect = AspectDescription;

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
  const AspectList& list() const { return aspects_; }

 private:
  // Most aspects have a handful of values, found fastest by a scan; the values of an aspect
  // with more are found through the value index.
  static constexpr std::size_t kScannedValues = 16;

  // The names stay in aspects_, so adding a name allocates nothing but the occasional doubling
  // of an index.
  // Aspects by name; position = aspect index.
  NameIndex aspect_index_;
  // Values of the aspects past kScannedValues values, by (aspect, value name); position = index
  // into indexed_values_.
  struct IndexedValue {
    AspectIndex aspect;
    AspectValue value;
  };
  FlatIndex<PositionSlot> value_index_;
  std::vector<IndexedValue> indexed_values_;

  AspectList aspects_;

  static std::uint32_t value_tag(AspectIndex aspect, std::string_view value);
  void index_value(AspectIndex aspect, AspectValue value);
};

}  // namespace quillon
