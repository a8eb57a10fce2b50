// Reading scene settings from text: resolving a setting name against the registry, parsing a
// value for a resolved key, and applying the configuration keys left over at start-up. A
// malformed number, position or colour is fatal: it travels up as a SceneValueError.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "config/config_map.hpp"
#include "scene/scene_settings.hpp"
#include "scene/setting_key.hpp"
#include "scene/settings_registry.hpp"
#include "util/diagnostics.hpp"

namespace quillon {

enum class SceneValueErrorKind {
  timing,         // "Parsing timing parameter failed: {}"
  image_scale,    // "Parsing image scale parameter failed: {}"
  object_layout,  // "Parsing object layout parameter failed: {}"
  layout,         // "Parsing layout parameter failed: {}"
  custom_number,  // "Parsing custom float parameter failed: {}"
  object_anchor,  // "Parsing object anchor parameter failed: {}"
  color,          // "Color '{}' does not exist"
};
inline constexpr std::size_t kSceneValueErrorKindCount = 7;

struct [[nodiscard]] SceneValueError {
  SceneValueErrorKind kind;
  std::string text;  // the value text as written
  std::string key;   // the configuration key whose value it is, if it is one; not in the message

  std::string message() const;
  friend bool operator==(const SceneValueError&, const SceneValueError&) = default;
};

// The key a full setting name addresses, or nullopt for a name the scene does not know. Image,
// Anchor, Transform and Parameter names (and the Character forms of them) register their
// groups, variants, anchors and parameter names on first mention.
std::optional<SettingKey> resolve_name(std::string_view name, SettingsRegistry& registry);

// Every setting name that resolves whatever the story names: the Color, Timing and Layout
// names, and Object:<object>:<property> for each object of the registry. The other categories
// take names the story makes up (image groups, anchors, parameters, characters).
std::vector<std::string> fixed_setting_names(const SettingsRegistry& registry);
// The categories a setting name starts with, before its first ':'.
std::span<const std::string_view> setting_categories();

// A custom parameter's setting name, "Parameter:Color:<name>" or "Parameter:Number:<name>"
// (without a Character form), split into its kind and its name: resolve_name gives it the key
// key(), and adds its name with the registry's add_color_parameter or add_number_parameter.
struct CustomParameterName {
  enum class Kind : std::uint8_t { color, number };
  Kind kind;
  std::string_view name;
  SettingKey key() const;
};
inline constexpr std::string_view kCustomParameterPrefix = "Parameter:";
// custom_parameter_name for a name that begins with kCustomParameterPrefix.
std::optional<CustomParameterName> split_custom_parameter_name(std::string_view name);
// Parsers ask this of every name: the test that rules out the other names stays inline.
inline std::optional<CustomParameterName> custom_parameter_name(std::string_view name) {
  if (!name.starts_with(kCustomParameterPrefix)) return std::nullopt;
  return split_custom_parameter_name(name);
}
// The parameter's position in the registry's list of its kind, adding it when new.
std::size_t add_parameter(const CustomParameterName& parameter, SettingsRegistry& registry);

// The change that sets `key` to the value written as `text`. An object image naming a group the
// registry does not hold reports "Undefined image object {}" and means no image; an object
// anchor creates its anchor name when new.
[[nodiscard]] std::expected<SettingChange, SceneValueError> parse_value(const SettingKey& key,
                                                                        std::string_view text,
                                                                        SettingsRegistry& registry,
                                                                        Diagnostics& diagnostics);

// The value written as `text` for `key`, as parse_value reads it, without the key.
[[nodiscard]] std::expected<SettingData, SceneValueError> parse_data(const SettingKey& key,
                                                                     std::string_view text,
                                                                     SettingsRegistry& registry,
                                                                     Diagnostics& diagnostics);

// A setting name and its value as one scene change, for aspect entries: nullopt (no message)
// when the name resolves to nothing; a fatal value error as the error.
[[nodiscard]] std::expected<std::optional<SettingChange>, SceneValueError> parse_pair(
    SettingsRegistry& registry, std::string_view name, std::string_view text,
    Diagnostics& diagnostics);

// Takes every entry left in the configuration, in map order, and applies it at the
// configuration level. An unknown name reports "Setting not available: {}" and is skipped; the
// key "-" is skipped silently. The first fatal value error stops (the map is empty either way).
[[nodiscard]] std::expected<void, SceneValueError> apply_configuration(SceneSettings& settings,
                                                                       SettingsRegistry& registry,
                                                                       ConfigMap& config,
                                                                       Diagnostics& diagnostics);

}  // namespace quillon
