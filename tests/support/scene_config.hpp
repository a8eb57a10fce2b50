// Scene settings set in a test as a story's configuration file sets them, without a file.
#pragma once

#include <optional>
#include <string>
#include <utility>

#include "scene/scene_settings.hpp"

namespace quillon::test_support {

// `value` for `target` at the configuration level, for everyone or for `character`.
inline void set_config(SceneSettings& scene, SettingTarget target, SettingData value,
                       std::optional<std::string> character = std::nullopt) {
  scene.apply(SettingChange{SettingKey{std::move(target), std::move(character)}, std::move(value)},
              SettingLevel::configuration);
}

}  // namespace quillon::test_support
