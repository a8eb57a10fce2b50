// The start-up shared by the five start variants: start-up settings, scene definitions, the
// story loader of the kind with its initial record, then the aspect, style, user, layout and
// character keys and every key left as a scene setting: everything the player is made from.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "dialog/dialog_script.hpp"
#include "layout/dialog_layout.hpp"
#include "player/style/style_settings.hpp"
#include "player/user_settings/user_settings.hpp"
#include "scene/scene_settings.hpp"
#include "scene/settings_registry.hpp"
#include "start/aspect_settings.hpp"
#include "start/character_descriptions.hpp"
#include "start/launcher.hpp"
#include "start/startup_settings.hpp"
#include "story/multilinear/multilinear_story.hpp"
#include "story/ordered_story.hpp"
#include "story/petri/petri_story.hpp"
#include "story/story_engine.hpp"
#include "util/diagnostics.hpp"

namespace quillon {

// The key of the dialog layout file, taken after the story has loaded.
inline constexpr std::string_view kDialogLayoutKey = "Path:dialog-layout";

// A loaded story with the record of its fresh state, which resets the story later.
template <StoryEngine E>
struct StartedEngine {
  E engine;                    // in its fresh state
  EventDialogs event_dialogs;  // the dialog of each event
  AspectList aspect_list;      // empty except for multilinear stories
  std::string initial_record;  // the engine's SimulationRecord right after loading
};

// Plain and ordered stories share the ordered engine; both multilinear variants share theirs.
using AnyStartedEngine = std::variant<StartedEngine<OrderedStory>, StartedEngine<PetriNetStory>,
                                      StartedEngine<MultilinearStory>>;

struct StartedStory {
  StartupSettings settings;
  AnyStartedEngine story;
  AspectSettings aspect_settings;  // against the story's aspect list; empty without aspects
  StyleSettings style;
  std::vector<UserSettingRow> user_rows;
  std::optional<DialogLayout> dialog_layout;  // none: the default dialog box
  CharacterDescriptions characters;
  // The scene names as loading left them; the scene settings below are indexed by them.
  SettingsRegistry registry;
  SceneSettings scene;  // the configuration level from every key the other readers left
};

// Runs the start-up up to the point where the player is created. Warnings go to `diagnostics`
// as they happen, in the order of the steps; the configuration is consumed entirely.
[[nodiscard]] std::expected<StartedStory, StartupFailure> start_story(LaunchInput input,
                                                                      Diagnostics& diagnostics);

// The same in two parts, for a caller that opens the window while the story loads: the start-up
// settings (which say how the window opens) come first and say nothing; the rest takes them.
[[nodiscard]] StartupSettings take_startup_settings(LaunchInput& input);
[[nodiscard]] std::expected<StartedStory, StartupFailure> start_story(LaunchInput input,
                                                                      StartupSettings settings,
                                                                      Diagnostics& diagnostics);

}  // namespace quillon
