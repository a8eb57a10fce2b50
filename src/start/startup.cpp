/*
 * Turns a launch into a loaded story with its settings, in a fixed order of steps over one
 * ConfigMap. The start-up settings go first because the loader needs the story path; the loader's
 * result is wrapped as one of the AnyStartedEngine alternatives. The steps after it work with the
 * registry the loader was given, and the keys they leave end up in the scene settings. A failure
 * in loading, in the aspect settings or in the scene settings ends the start-up, while a layout
 * that cannot be read only gives a warning.
 */
#include "start/startup.hpp"

#include <utility>

#include "scene/setting_parse.hpp"
#include "story/multilinear/multilinear_loader.hpp"
#include "util/paths.hpp"
#include "util/try.hpp"

namespace quillon {
namespace {

// Unwraps the loader's result, passing a load error on as the failure, and records the engine
// while it is still fresh. The record has to be written before the engine is moved into the
// result.
template <StoryEngine E>
std::expected<AnyStartedEngine, StartupFailure> started(
    std::expected<LoadedStory<E>, StoryLoadError> result) {
  LoadedStory<E> loaded = TRY(std::move(result));
  BufferSink record;
  MUST(loaded.engine.write_record(record));
  return AnyStartedEngine{StartedEngine<E>{
      .engine = std::move(loaded.engine),
      .event_dialogs = std::move(loaded.event_dialogs),
      .aspect_list = std::move(loaded.aspect_list),
      .initial_record = std::move(record.bytes),
  }};
}

// The loader of each kind, over its own paths.
struct KindLoader {
  SettingsRegistry& registry;
  Diagnostics& diagnostics;

  auto operator()(const PlainPaths& paths) const {
    return load_plain_story(paths, registry, diagnostics);
  }
  auto operator()(const OrderedPaths& paths) const {
    return load_ordered_story(paths, registry, diagnostics);
  }
  auto operator()(const PetriPaths& paths) const {
    return load_petri_story(paths, registry, diagnostics);
  }
  auto operator()(const MultilinearPaths& paths) const {
    return load_multilinear_story(paths, registry, diagnostics);
  }
};

// The loader of the chosen kind, over the story path of the start-up settings.
std::expected<AnyStartedEngine, StartupFailure> load_story(StartVariant variant,
                                                           const std::string& story_path,
                                                           SettingsRegistry& registry,
                                                           Diagnostics& diagnostics) {
  // The kind of paths picks the operator(), and the engine type that comes back picks the instance
  // of `started`, so no kind is named here.
  const KindLoader load{registry, diagnostics};
  return std::visit(
      [&](auto& paths) {
        // The path from the start-up settings replaces the one in the variant, which is a copy of
        // our own here.
        paths.story = story_path;
        return started(load(paths));
      },
      variant);
}

const AspectList& aspect_list(const AnyStartedEngine& story) {
  return std::visit([](const auto& engine) -> const AspectList& { return engine.aspect_list; },
                    story);
}

std::optional<DialogLayout> read_dialog_layout(ConfigMap& config, std::string_view base_dir,
                                               Diagnostics& diagnostics) {
  // Taking the key also keeps it from reaching apply_configuration later, even when the file then
  // cannot be read.
  const auto value = config.take(kDialogLayoutKey);
  if (!value) return std::nullopt;
  const std::string path = join_path(base_dir, *value);
  auto layout = read_layout(path, diagnostics);
  if (!layout) {
    diagnostics.report_at({path}, "Failed to open dialog layout {}: {}", path, layout.error().text);
    return std::nullopt;
  }
  return std::move(*layout);
}

}  // namespace

std::expected<StartedStory, StartupFailure> start_story(LaunchInput input,
                                                        Diagnostics& diagnostics) {
  // Must come before the move below, since it takes its keys out of input.config.
  StartupSettings settings = take_startup_settings(input);
  return start_story(std::move(input), std::move(settings), diagnostics);
}

StartupSettings take_startup_settings(LaunchInput& input) {
  return read_startup_settings(input.config, input.main_path, input.base_dir);
}

std::expected<StartedStory, StartupFailure> start_story(LaunchInput input, StartupSettings settings,
                                                        Diagnostics& diagnostics) {
  ConfigMap& config = input.config;
  SettingsRegistry registry = SettingsRegistry::from_config(config);
  // The image groups, anchors and parameters the configuration names are known before the
  // dialogs and aspect settings are read, so that a dialog line or an aspect can show a group
  // the configuration defines. Resolving a name only registers it; the keys stay for later.
  for (const std::string& key : config.keys_with_prefix("")) (void)resolve_name(key, registry);
  AnyStartedEngine story =
      TRY(load_story(std::move(input.variant), settings.story_path, registry, diagnostics));

  // Needs the aspect list of the loaded story, so it cannot run before load_story.
  AspectSettings aspects =
      TRY(read_aspect_settings(config, aspect_list(story), registry, diagnostics));
  StyleSettings style = read_style_settings(config, diagnostics);
  std::vector<UserSettingRow> user_rows = read_user_setting_rows(config, diagnostics);
  std::optional<DialogLayout> layout = read_dialog_layout(config, input.base_dir, diagnostics);
  CharacterDescriptions characters = read_character_descriptions(config);

  SceneSettings scene(registry);
  // Comes last among the readers because it takes every key still left; a reader placed after it
  // would no longer find its keys.
  TRY_VOID(apply_configuration(scene, registry, config, diagnostics));
  return StartedStory{
      .settings = std::move(settings),
      .story = std::move(story),
      .aspect_settings = std::move(aspects),
      .style = style,
      .user_rows = std::move(user_rows),
      .dialog_layout = std::move(layout),
      .characters = std::move(characters),
      .registry = std::move(registry),
      .scene = std::move(scene),
  };
}

}  // namespace quillon
