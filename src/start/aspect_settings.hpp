// Scene changes attached to the values of story aspects (the Aspect:<aspect>:<value>:<setting>
// keys), read at start-up against the aspects the story loader produced.
#pragma once

#include <expected>
#include <vector>

#include "config/config_map.hpp"
#include "scene/setting_key.hpp"
#include "scene/setting_parse.hpp"
#include "scene/settings_registry.hpp"
#include "story/story_engine.hpp"
#include "util/diagnostics.hpp"

namespace quillon {

// The prefix of the keys read here, Aspect:<aspect>:<value>:<setting>.
inline constexpr std::string_view kAspectPrefix = "Aspect:";

// changes[aspect][value]: the scene changes applied while that aspect has that value, in the
// order of their keys. Indices follow the story's aspect list; empty for stories without aspects.
struct AspectSettings {
  std::vector<std::vector<std::vector<SettingChange>>> changes;
  friend bool operator==(const AspectSettings&, const AspectSettings&) = default;
};

// Takes every "Aspect:" key out of the configuration. Dropped keys report "Invalid aspect
// setting: {}" (fewer than three components), "Unknown aspect: {}", "Unknown aspect value:
// {}:{}" or "Unknown aspect setting: {}" (a setting name the scene does not know). A malformed
// value is fatal, as it is for every scene setting.
[[nodiscard]] std::expected<AspectSettings, SceneValueError> read_aspect_settings(
    ConfigMap& config, const AspectList& aspects, SettingsRegistry& registry,
    Diagnostics& diagnostics);

}  // namespace quillon
