// The program's entry before start-up: reading and merging the configuration files named on the
// command line, the base directory, and the choice of story kind from the story paths present.
#pragma once

#include <array>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "config/config_file.hpp"
#include "config/config_map.hpp"
#include "scene/setting_parse.hpp"
#include "story/multilinear/multilinear_loader.hpp"
#include "story/ordered_story.hpp"
#include "story/petri/petri_story.hpp"
#include "story/story_engine.hpp"

namespace quillon {

// The story kind chosen by the story-path keys present, as the paths its loader reads, joined to
// the base directory. Plain and ordered stories share the ordered engine; a multilinear story
// has aspects or not. The `story` member of each is left empty here: the start-up sets it from
// the start-up settings.
using StartVariant = std::variant<PlainPaths, OrderedPaths, PetriPaths, MultilinearPaths>;

// The key of the base directory, taken first.
inline constexpr std::string_view kBaseDirectoryKey = "Path:base";
// The five story-path keys, in the order they are taken.
inline constexpr std::array<std::string_view, 5> kStoryPathKeys{
    "Path:multilinear", "Path:aspects", "Path:net", "Path:names", "Path:order"};

// The values of the five story-path keys, each present or not.
struct StoryPathKeys {
  std::optional<std::string> multilinear, aspects, net, names, order;
};

// The start variant for the keys present, or nullopt for a combination the table does not list.
[[nodiscard]] std::optional<StartVariant> choose_variant(const StoryPathKeys& keys,
                                                         std::string_view base_dir);

// The base directory from the main file path and the value of Path:base, if any.
std::string base_directory(std::string_view main_path, const std::optional<std::string>& base);

// Why the story cannot start: the line main prints and the exit status. Converts from the
// errors of the steps that stop the program, so TRY carries them up.
struct [[nodiscard]] StartupFailure {
  explicit StartupFailure(std::string text) : message(std::move(text)) {}
  StartupFailure(const ConfigError& error);      // NOLINT(google-explicit-constructor): for TRY
  StartupFailure(const StoryLoadError& error);   // NOLINT(google-explicit-constructor): for TRY
  StartupFailure(const SceneValueError& error);  // NOLINT(google-explicit-constructor): for TRY

  // "Loading error: {}", a malformed scene-setting value's message, a configuration file's
  // error, the usage line or "Invalid set of paths defined."
  std::string message;
  int exit_status = 1;
  // Where in the story's files it went wrong, when known: for the checker, which points the
  // author there; quillon prints the message alone.
  SourcePlace place;
};

// What the start-up receives: the map without Path:base and the story-path keys.
struct LaunchInput {
  ConfigMap config;
  std::string main_path;
  std::string base_dir;
  StartVariant variant;
};

// Steps up to the choice of variant: the command line, the configuration files and the story
// paths.
[[nodiscard]] std::expected<LaunchInput, StartupFailure> launch(std::span<const std::string> args);

}  // namespace quillon
