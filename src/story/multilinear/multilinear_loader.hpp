// Loading a multilinear story: the optional aspects file, the description file or tree, and the
// dialogs, matched to events by name. Returns the engine in its fresh state (all values 0).
#pragma once

#include <expected>
#include <optional>
#include <string>

#include "scene/settings_registry.hpp"
#include "story/multilinear/multilinear_story.hpp"
#include "story/story_engine.hpp"
#include "util/diagnostics.hpp"

namespace quillon {

struct MultilinearPaths {
  std::string description;             // a .mld file or a directory tree of them
  std::optional<std::string> aspects;  // the aspects file, if the story has one
  std::string story;                   // the dialog file or directory
};

// Errors: "Multilinear parsing error: {}" with the aspects file's or the description's error,
// or the dialog loader's error. Dialog warnings go to `diagnostics`.
[[nodiscard]] std::expected<LoadedStory<MultilinearStory>, StoryLoadError> load_multilinear_story(
    const MultilinearPaths& paths, SettingsRegistry& registry, Diagnostics& diagnostics);

}  // namespace quillon
