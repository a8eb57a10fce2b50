/*
 * Keeps entries in insertion order in a vector of slots, beside a hash index from key to slot
 * position. Taking an entry empties its slot without shifting the others, so the stored positions
 * hold until compact rewrites slots and index together. Walks over the slots must therefore skip
 * empty ones, and the entry count comes from the index.
 */
#include "config/config_map.hpp"

namespace quillon {

bool ConfigMap::insert(std::string key, std::string value) {
  if (index_.contains(key)) return false;
  // The index copies the key and notes the position first, because the next line moves the key
  // away and grows slots_.
  index_.emplace(key, slots_.size());
  slots_.emplace_back(Entry{std::move(key), std::move(value)});
  return true;
}

bool ConfigMap::contains(std::string_view key) const {
  return find(key) != nullptr;
}

const std::string* ConfigMap::find(std::string_view key) const {
  const auto it = index_.find(std::string(key));
  if (it == index_.end()) return nullptr;
  // The pointer leads into a slot, so it must not be kept across changes to the map.
  return &slots_[it->second]->second;
}

std::optional<std::string> ConfigMap::take(std::string_view key) {
  const auto it = index_.find(std::string(key));
  if (it == index_.end()) return std::nullopt;
  std::optional<Entry>& slot = slots_[it->second];
  std::string value = std::move(slot->second);
  slot.reset();
  index_.erase(it);
  // Taken slots are reclaimed once they outnumber the live ones, so take stays O(1) amortised.
  if (slots_.size() > 2 * index_.size() + 16) compact();
  return value;
}

// With 10 live entries this runs at 37 slots, since 37 > 2 * 10 + 16.
void ConfigMap::compact() {
  std::vector<std::optional<Entry>> live;
  live.reserve(index_.size());
  for (auto& slot : slots_) {
    if (!slot) continue;
    // The key is read before the slot is moved, and live.size() is the position it is about to
    // get.
    index_[slot->first] = live.size();
    live.push_back(std::move(slot));
  }
  slots_ = std::move(live);
}

std::vector<std::string> ConfigMap::keys_with_prefix(std::string_view prefix) const {
  std::vector<std::string> keys;
  for (const auto& slot : slots_) {
    if (slot && slot->first.starts_with(prefix)) keys.push_back(slot->first);
  }
  return keys;
}

std::vector<ConfigMap::Entry> ConfigMap::drain() {
  std::vector<Entry> out;
  out.reserve(index_.size());
  for (auto& slot : slots_) {
    if (slot) out.push_back(std::move(*slot));
  }
  slots_.clear();
  index_.clear();
  return out;
}

void ConfigMap::merge(ConfigMap&& later) {
  for (auto& entry : later.drain()) insert(std::move(entry.first), std::move(entry.second));
}

std::vector<ConfigMap::Entry> ConfigMap::entries() const {
  std::vector<Entry> out;
  out.reserve(index_.size());
  for (const auto& slot : slots_) {
    if (slot) out.push_back(*slot);
  }
  return out;
}

}  // namespace quillon
