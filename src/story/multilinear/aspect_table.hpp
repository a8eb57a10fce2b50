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

namespace quillon {

using AspectIndex = std::size_t;

// A name and its value names (never empty; each name at most once).
using Aspect = AspectDescription;

// One slot of AspectTable's name indexes: an entry's hash and its number + 1 (0: empty).
struct AspectTableSlot {
  std::uint64_t hash = 0;
  std::uint64_t entry = 0;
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
  const AspectList& list() const { return aspects_; }

 private:
  // Most aspects have a handful of values, found fastest by a scan; the values of an aspect
  // with more are found through the value index.
  static constexpr std::size_t kScannedValues = 16;

  // Open addressing over a power-of-two number of slots, at most half of them used. The names
  // stay in aspects_, so adding a name allocates nothing but the occasional doubling of slots.
  using Slot = AspectTableSlot;
  // Aspects by name; entry = aspect index + 1.
  std::vector<Slot> aspect_slots_;
  // Values of the aspects past kScannedValues values, by (aspect, value name); entry = index
  // into indexed_values_ + 1.
  struct IndexedValue {
    AspectIndex aspect;
    AspectValue value;
  };
  std::vector<Slot> value_slots_;
  std::vector<IndexedValue> indexed_values_;

  AspectList aspects_;

  std::uint64_t value_hash(AspectIndex aspect, std::string_view value) const;
  void index_value(AspectIndex aspect, AspectValue value);
};

}  // namespace quillon
