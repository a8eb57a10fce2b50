// Scene setting names and values: every line of the input is a configuration entry (the key
// before the first white space, the value after it). Layer: keys declare the objects; each entry
// is parsed as a scene change on its own and applied at the aspect level, then the whole map is
// applied at the configuration level. Nothing may fault, and every lookup must answer.
#include <string>
#include <string_view>

#include "config/config_map.hpp"
#include "fuzz_support.hpp"
#include "scene/scene_settings.hpp"
#include "scene/setting_parse.hpp"
#include "util/files.hpp"
#include "util/unicode.hpp"

namespace {

using namespace quillon;

// Lookups are bounded per kind so the target's own cost stays linear in the input.
constexpr std::size_t kLookups = 64;
std::size_t bounded(std::size_t count) {
  return count < kLookups ? count : kLookups;
}

void look_up_everything(const SceneSettings& scene, const SettingsRegistry& registry,
                        std::string_view speaker) {
  for (std::size_t t = 0; t < kTimingCount; ++t)
    (void)scene.timing(static_cast<Timing>(t), speaker);
  for (const ColorArea area :
       {ColorArea::dialog, ColorArea::choice, ColorArea::revert, ColorArea::menu}) {
    (void)scene.color_set(area, ColorState::normal, speaker);
    (void)scene.color_set(area, ColorState::select, speaker);
  }
  (void)scene.color(ColorSlot{ColorArea::background}, speaker);
  (void)scene.color(ColorSlot{ColorArea::foreground}, speaker);
  for (const LayoutBoxName box : {LayoutBoxName::main, LayoutBoxName::list, LayoutBoxName::menu}) {
    (void)scene.layout_box(box, speaker);
  }
  (void)scene.view(speaker);
  (void)scene.shown_name(speaker);
  for (std::size_t o = 0; o < bounded(registry.objects().size()) + 1; ++o) {
    const ObjectState state = scene.object_state(static_cast<ObjectIndex>(o), speaker);
    if (state.image) (void)scene.group_scale(*state.image, speaker);
    if (state.image && state.anchor)
      (void)scene.anchor_position(*state.image, *state.anchor, speaker);
  }
  for (std::size_t g = 0; g < bounded(registry.group_count()) + 1; ++g) {
    const auto group = static_cast<GroupIndex>(g);
    for (std::size_t v = 0; v < bounded(scene.variant_count(group)) + 1; ++v) {
      (void)scene.variant_path(group, static_cast<VariantIndex>(v), speaker);
    }
    for (std::size_t a = 0; a < bounded(registry.anchor_count()) + 1; ++a) {
      (void)scene.anchor_position(group, static_cast<AnchorIndex>(a), speaker);
    }
  }
  for (const std::string& name : registry.color_parameters())
    (void)scene.custom_color(name, speaker);
  for (const std::string& name : registry.number_parameters())
    (void)scene.custom_number(name, speaker);
}

}  // namespace

int fuzz_one(std::string_view data) {
  ConfigMap config;
  for (const std::string_view raw : split_lines(data)) {
    if (!is_valid_utf8(raw)) continue;
    const std::string_view line = trim(raw);
    if (line.empty()) continue;
    const WhiteSplit split = split_at_white_space(line);
    config.insert(std::string(split.head), std::string(trim_start(split.rest)));
  }
  SettingsRegistry registry = SettingsRegistry::from_config(config);
  fuzz::DropDiagnostics diagnostics;

  SceneSettings scene(registry);
  std::vector<std::string> speakers{""};
  for (const auto& [name, text] : config.entries()) {
    auto change = parse_pair(registry, name, text, diagnostics);
    if (!change) {
      (void)change.error().message();
      continue;
    }
    if (!*change) continue;
    if ((*change)->key.character && speakers.size() < 8) {
      speakers.push_back(*(*change)->key.character);
    }
    scene.apply(**change, SettingLevel::aspect);
  }
  const auto applied = apply_configuration(scene, registry, config, diagnostics);
  if (!applied) (void)applied.error().message();
  fuzz::require(config.empty(), "applying the configuration consumes every entry");

  for (const std::string& speaker : speakers) look_up_everything(scene, registry, speaker);
  (void)scene.characters_with_configured_name();
  scene.clear(SettingLevel::aspect);
  for (const std::string& speaker : speakers) look_up_everything(scene, registry, speaker);
  return 0;
}
