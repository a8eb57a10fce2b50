// The names known to the scene: the objects declared by the Layer: keys, and the image groups,
// variants, anchors and custom parameters created as setting names first mention them. Setting
// names resolve against it (scene/setting_parse.hpp); indices never change once given.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config/config_map.hpp"
#include "scene/setting_key.hpp"
#include "util/flat_index.hpp"
#include "util/string_map.hpp"

namespace quillon {

struct SceneObject {
  std::string name;
  std::string prefix;  // prepended with ':' to the object's image values; may be empty
  friend bool operator==(const SceneObject&, const SceneObject&) = default;
};

class SettingsRegistry {
 public:
  // The default objects Background then Character, both without prefix.
  SettingsRegistry();
  // The given objects in drawing order (first is farthest back); none gives the defaults.
  explicit SettingsRegistry(std::vector<SceneObject> objects);

  // Takes every key beginning with "Layer:" out of the configuration: "Layer:N" with value V
  // declares object N (everything after the first ':') with prefix V, in configuration order.
  static SettingsRegistry from_config(ConfigMap& config);

  const std::vector<SceneObject>& objects() const { return objects_; }
  // Objects are only ever looked up: an undeclared name is nullopt.
  std::optional<ObjectIndex> find_object(std::string_view name) const;

  // The group's index, creating the group on first mention.
  GroupIndex add_group(std::string_view name);
  std::optional<GroupIndex> find_group(std::string_view name) const;
  std::size_t group_count() const { return groups_.size(); }
  const std::string& group_name(GroupIndex group) const;

  // The variant's index within the group, creating it on first mention.
  VariantIndex add_variant(GroupIndex group, std::string_view name);
  std::optional<VariantIndex> find_variant(GroupIndex group, std::string_view name) const;
  std::size_t variant_count(GroupIndex group) const;
  const std::string& variant_name(GroupIndex group, VariantIndex variant) const;

  // The anchor's index, creating it on first mention; anchors are shared by all groups.
  AnchorIndex add_anchor(std::string_view name);
  std::optional<AnchorIndex> find_anchor(std::string_view name) const;
  std::size_t anchor_count() const { return anchor_names_.size(); }
  const std::string& anchor_name(AnchorIndex anchor) const;

  // Custom parameter names, each listed once in order of first mention. Adding gives the
  // name's position in its list, whether it was new or not.
  std::size_t add_color_parameter(std::string_view name);
  std::size_t add_number_parameter(std::string_view name);
  const std::vector<std::string>& color_parameters() const { return color_parameters_; }
  const std::vector<std::string>& number_parameters() const { return number_parameters_; }

 private:
  struct Group {
    std::string name;
    std::vector<std::string> variant_names;
    StringMap<VariantIndex> variants;
  };

  std::vector<SceneObject> objects_;
  StringMap<ObjectIndex> object_index_;  // the first object of a name wins
  std::vector<Group> groups_;
  StringMap<GroupIndex> group_index_;
  std::vector<std::string> anchor_names_;
  StringMap<AnchorIndex> anchor_index_;
  std::vector<std::string> color_parameters_;
  std::vector<std::string> number_parameters_;
  // Positions in the lists above: each name is kept once, in its list.
  NameIndex color_parameter_index_;
  NameIndex number_parameter_index_;
};

}  // namespace quillon
