// ConfigMap: the insertion-ordered map from full keys (such as "Path:base") to values that the
// configuration files are read into. Readers take their keys out; what is left is drained last.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace quillon {

class ConfigMap {
 public:
  using Entry = std::pair<std::string, std::string>;

  // Appends (key, value) unless the key is present; returns false (and changes nothing) then.
  bool insert(std::string key, std::string value);

  bool contains(std::string_view key) const;
  // Plain lookup, for tests and diagnostics; readers use take.
  const std::string* find(std::string_view key) const;

  // Removes the entry and returns its value; nullopt when there is none.
  std::optional<std::string> take(std::string_view key);

  // Full keys that begin with `prefix` (matched on bytes), in map order.
  std::vector<std::string> keys_with_prefix(std::string_view prefix) const;

  // All entries in map order; the map is empty afterwards.
  std::vector<Entry> drain();

  // Appends every entry of `later` whose key is not present yet, in later's order; entries with
  // a key already present are dropped.
  void merge(ConfigMap&& later);

  // Entries in map order.
  std::vector<Entry> entries() const;

  std::size_t size() const { return index_.size(); }
  bool empty() const { return index_.empty(); }

 private:
  void compact();

  // Slots in insertion order; a taken entry leaves an empty slot until the next compaction.
  std::vector<std::optional<Entry>> slots_;
  std::unordered_map<std::string, std::size_t> index_;  // key -> slot
};

}  // namespace quillon
