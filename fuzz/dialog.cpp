// Dialog script text: any bytes either parse into dialogs or give a loading error. The dialogs
// that come out keep their invariants (every changed key has its values, one per gap it is
// changed in), and every change they carry applies to the scene and reads back without fault.
// An input with a line "%%" gives the configuration text before it, whose Layer: keys declare
// the scene objects; otherwise the registry is a fresh one.
#include <set>
#include <string_view>
#include <vector>

#include "config/config_file.hpp"
#include "dialog/dialog_loader.hpp"
#include "fuzz_support.hpp"
#include "scene/scene_settings.hpp"

namespace {

using namespace quillon;

void count_keys(ChangeSet set, std::vector<std::size_t>& uses, std::size_t keys) {
  for (const KeyId key : set) {
    const auto id = static_cast<std::size_t>(key);
    fuzz::require(id < keys, "every changed key has a value list");
    ++uses[id];
  }
}

void check_and_play(const DialogScript& script, const SettingsRegistry& registry) {
  const std::size_t keys = script.changes.size();
  std::vector<std::size_t> uses(keys, 0);
  for (const DialogBlock& block : script.blocks) {
    for (const DialogLine& line : block.lines) count_keys(line.changes, uses, keys);
    count_keys(block.trailing_changes, uses, keys);
  }
  std::set<SettingKey> listed;
  for (std::size_t id = 0; id < keys; ++id) {
    fuzz::require(script.changes[id].values.size() == uses[id],
                  "a key has one value per gap that changes it");
    fuzz::require(listed.insert(*script.changes[id].key).second, "a key has one value list");
  }

  SceneSettings scene(registry);
  for (const KeyChanges& entry : script.changes) {
    for (std::size_t n = 0; n < entry.values.size(); ++n) {
      scene.apply(entry.change(n), SettingLevel::dialog);
    }
  }
  // A few speakers are enough to walk every lookup path; more would make the target quadratic.
  const std::size_t speakers = script.blocks.size() < 8 ? script.blocks.size() : 8;
  for (std::size_t b = 0; b < speakers; ++b) {
    const std::string_view speaker = script.blocks[b].name;
    (void)scene.timing(Timing::letter, speaker);
    (void)scene.color_set(ColorArea::dialog, ColorState::normal, speaker);
    (void)scene.layout_box(LayoutBoxName::main, speaker);
    (void)scene.view(speaker);
    (void)scene.shown_name(speaker);
    for (std::size_t o = 0; o < registry.objects().size(); ++o) {
      const ObjectState state = scene.object_state(static_cast<ObjectIndex>(o), speaker);
      if (state.image) (void)scene.group_scale(*state.image, speaker);
    }
    for (std::size_t g = 0; g < scene.group_count(); ++g) {
      const auto group = static_cast<GroupIndex>(g);
      for (std::size_t v = 0; v < scene.variant_count(group); ++v) {
        (void)scene.variant_path(group, static_cast<VariantIndex>(v), speaker);
      }
      for (std::size_t a = 0; a < scene.anchor_count(group); ++a) {
        (void)scene.anchor_position(group, static_cast<AnchorIndex>(a), speaker);
      }
    }
    for (const std::string& name : registry.color_parameters()) {
      (void)scene.custom_color(name, speaker);
    }
    for (const std::string& name : registry.number_parameters()) {
      (void)scene.custom_number(name, speaker);
    }
  }
  scene.clear(SettingLevel::dialog);
}

}  // namespace

int fuzz_one(std::string_view data) {
  const auto parts = fuzz::split_parts(data, "%%");
  SettingsRegistry registry;
  std::string_view text = data;
  if (parts.size() > 1) {
    auto config = parse_config(parts[0], "fuzz.qlx");
    if (config) registry = SettingsRegistry::from_config(*config);
    text = data.substr(parts[0].size() + 3);
  }
  // The text read in small pieces, as files are, parses as the whole text does.
  SettingsRegistry piece_registry = registry;
  fuzz::DropDiagnostics diagnostics;
  std::size_t at = 0;
  const ReadMore read_more = [&](std::string& buffer) -> std::expected<bool, DialogError> {
    const std::string_view next = text.substr(at, 3);
    at += next.size();
    buffer += next;
    return !next.empty();
  };
  const auto pieces =
      parse_dialog_pieces(read_more, {"story", "file"}, piece_registry, diagnostics, "file.pk");
  const auto dialogs = parse_dialog(text, {"story", "file"}, registry, diagnostics, "file.pk");
  fuzz::require(pieces.has_value() == dialogs.has_value(), "pieces parse as the whole text");
  if (pieces && dialogs) {
    fuzz::require(pieces->size() == dialogs->size(), "pieces give the same dialogs");
    for (std::size_t d = 0; d < dialogs->size(); ++d) {
      fuzz::require(
          (*pieces)[d].key == (*dialogs)[d].key && (*pieces)[d].script == (*dialogs)[d].script,
          "pieces give the same dialogs");
    }
  } else if (!pieces && !dialogs) {
    fuzz::require(pieces.error() == dialogs.error(), "pieces fail as the whole text does");
  }
  if (!dialogs) {
    (void)dialogs.error().message();
    return 0;
  }
  for (const KeyedDialog& dialog : *dialogs) {
    fuzz::require(!dialog.script.blocks.empty(), "a stored dialog has a block");
    check_and_play(dialog.script, registry);
  }
  return 0;
}
