// The start-up's reading of a configuration text, in the start-up's order, without a story:
// the start-up settings (Size:size, Title:size and the paths), the Layer: objects, the Aspect:
// keys of a story with the aspects mood (calm, angry) and time (day, night), the Style: keys,
// the User: rows, the character descriptions and the scene settings for whatever is left.
#include <string_view>

#include "config/config_file.hpp"
#include "fuzz_support.hpp"
#include "player/style/style_settings.hpp"
#include "player/user_settings/user_settings.hpp"
#include "scene/scene_settings.hpp"
#include "scene/setting_parse.hpp"
#include "start/aspect_settings.hpp"
#include "start/character_descriptions.hpp"
#include "start/startup_settings.hpp"

int fuzz_one(std::string_view data) {
  using namespace quillon;
  auto config = parse_config(data, "fuzz.qlx");
  if (!config) return 0;
  fuzz::DropDiagnostics diagnostics;

  const StartupSettings settings = read_startup_settings(*config, "stories/tale.qlx", "stories");
  fuzz::require(settings.window_width() == std::uint64_t{settings.size.width} * settings.size.scale,
                "the window width is the scene width times the scale");
  (void)settings.logical_width();
  (void)settings.logical_height();

  SettingsRegistry registry = SettingsRegistry::from_config(*config);
  const AspectList aspects{{"mood", {"calm", "angry"}}, {"time", {"day", "night"}}};
  const auto aspect_settings = read_aspect_settings(*config, aspects, registry, diagnostics);
  if (!aspect_settings) {
    (void)aspect_settings.error().message();
    return 0;
  }
  fuzz::require(aspect_settings->changes.size() == aspects.size(), "one list per aspect");
  (void)read_style_settings(*config, diagnostics);
  (void)read_user_setting_rows(*config, diagnostics);
  (void)config->take("Path:dialog-layout");
  (void)read_character_descriptions(*config);

  SceneSettings scene(registry);
  for (const auto& per_aspect : aspect_settings->changes) {
    for (const auto& per_value : per_aspect) {
      for (const SettingChange& change : per_value) scene.apply(change, SettingLevel::aspect);
    }
  }
  const auto applied = apply_configuration(scene, registry, *config, diagnostics);
  if (!applied) (void)applied.error().message();
  fuzz::require(config->empty(), "the start-up consumes every key");
  (void)scene.layout_box(LayoutBoxName::main, "");
  (void)scene.view("");
  scene.clear(SettingLevel::aspect);
  return 0;
}
