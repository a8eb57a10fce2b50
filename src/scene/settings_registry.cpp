/*
 * Hands out indices for scene names: a vector holds the names, a map beside it leads from name to
 * position, and that position is the index. The add functions look the name up first and append
 * only when it is new, so vector and map must grow together. Nothing is removed or reordered,
 * which keeps earlier indices valid. Groups hold such a pair of their own for their variants,
 * while parameters keep only positions in their index and read the names back from the list.
 */
#include "scene/settings_registry.hpp"

#include <cassert>
#include <utility>

namespace quillon {

namespace {

constexpr std::string_view kLayerPrefix = "Layer:";

std::vector<SceneObject> default_objects() {
  return {SceneObject{"Background", ""}, SceneObject{"Character", ""}};
}

// Narrows to 32 bits, so indices stay distinct only below 2^32 entries.
template <typename Index>
Index index_from(std::size_t i) {
  return static_cast<Index>(static_cast<std::uint32_t>(i));
}

}  // namespace

SettingsRegistry::SettingsRegistry() : SettingsRegistry(std::vector<SceneObject>{}) {}

SettingsRegistry::SettingsRegistry(std::vector<SceneObject> objects)
    : objects_(objects.empty() ? default_objects() : std::move(objects)) {
  for (std::size_t i = 0; i < objects_.size(); ++i) {
    // try_emplace keeps the earlier entry: with objects A, B, A the name A finds 0, and the third
    // object stays in the drawing order but cannot be reached by name.
    object_index_.try_emplace(objects_[i].name, index_from<ObjectIndex>(i));
  }
}

SettingsRegistry SettingsRegistry::from_config(ConfigMap& config) {
  std::vector<SceneObject> objects;
  for (const std::string& key : config.keys_with_prefix(kLayerPrefix)) {
    std::optional<std::string> prefix = config.take(key);
    assert(prefix);
    // Cuts six characters, so "Layer:Sky:2" declares "Sky:2"; later colons belong to the name.
    objects.push_back(SceneObject{key.substr(kLayerPrefix.size()), std::move(*prefix)});
  }
  return SettingsRegistry(std::move(objects));
}

std::optional<ObjectIndex> SettingsRegistry::find_object(std::string_view name) const {
  const auto found = object_index_.find(name);
  if (found == object_index_.end()) return std::nullopt;
  return found->second;
}

GroupIndex SettingsRegistry::add_group(std::string_view name) {
  if (const auto found = group_index_.find(name); found != group_index_.end()) {
    return found->second;
  }
  // Taken before the append, when the size is still the new entry's position.
  const auto index = index_from<GroupIndex>(groups_.size());
  groups_.push_back(Group{std::string(name), {}, {}});
  group_index_.emplace(std::string(name), index);
  return index;
}

std::optional<GroupIndex> SettingsRegistry::find_group(std::string_view name) const {
  const auto found = group_index_.find(name);
  if (found == group_index_.end()) return std::nullopt;
  return found->second;
}

// Throws std::out_of_range for an unknown group. The reference may dangle after the next
// add_group, which can reallocate groups_.
const std::string& SettingsRegistry::group_name(GroupIndex group) const {
  return groups_.at(std::to_underlying(group)).name;
}

// Variants count from 0 in each group, so a VariantIndex means something only together with its
// group, and one name can have different indices in two groups.
VariantIndex SettingsRegistry::add_variant(GroupIndex group, std::string_view name) {
  Group& entry = groups_.at(std::to_underlying(group));
  if (const auto found = entry.variants.find(name); found != entry.variants.end()) {
    return found->second;
  }
  const auto index = index_from<VariantIndex>(entry.variant_names.size());
  entry.variant_names.emplace_back(name);
  entry.variants.emplace(std::string(name), index);
  return index;
}

std::optional<VariantIndex> SettingsRegistry::find_variant(GroupIndex group,
                                                           std::string_view name) const {
  const Group& entry = groups_.at(std::to_underlying(group));
  const auto found = entry.variants.find(name);
  if (found == entry.variants.end()) return std::nullopt;
  return found->second;
}

std::size_t SettingsRegistry::variant_count(GroupIndex group) const {
  return groups_.at(std::to_underlying(group)).variant_names.size();
}

const std::string& SettingsRegistry::variant_name(GroupIndex group, VariantIndex variant) const {
  return groups_.at(std::to_underlying(group)).variant_names.at(std::to_underlying(variant));
}

const std::string& SettingsRegistry::anchor_name(AnchorIndex anchor) const {
  return anchor_names_.at(std::to_underlying(anchor));
}

AnchorIndex SettingsRegistry::add_anchor(std::string_view name) {
  if (const auto found = anchor_index_.find(name); found != anchor_index_.end()) {
    return found->second;
  }
  const auto index = index_from<AnchorIndex>(anchor_names_.size());
  anchor_names_.emplace_back(name);
  anchor_index_.emplace(std::string(name), index);
  return index;
}

std::optional<AnchorIndex> SettingsRegistry::find_anchor(std::string_view name) const {
  const auto found = anchor_index_.find(name);
  if (found == anchor_index_.end()) return std::nullopt;
  return found->second;
}

namespace {

// The index stores positions and compares names through name_at. Stored positions are all below
// names.size(), so getting `position` back means the name is new and must be appended. With two
// names listed, a third gets 2, while repeating the first gives 0 and leaves the list alone.
std::size_t add_parameter(std::vector<std::string>& names, NameIndex& index,
                          std::string_view name) {
  const auto name_at = [&](std::uint32_t position) -> const std::string& {
    return names[position];
  };
  const auto position = static_cast<std::uint32_t>(names.size());
  const std::uint32_t found = index.insert(name, position, name_at);
  if (found == position) names.emplace_back(name);
  return found;
}

}  // namespace

// Colours and numbers are numbered apart, so one name may stand in both lists at different
// positions.
std::size_t SettingsRegistry::add_color_parameter(std::string_view name) {
  return add_parameter(color_parameters_, color_parameter_index_, name);
}

std::size_t SettingsRegistry::add_number_parameter(std::string_view name) {
  return add_parameter(number_parameters_, number_parameter_index_, name);
}

}  // namespace quillon
