// The program's entry before start-up: reading and merging the configuration files named on the
// command line, the base directory, and the choice of story kind from the story paths present.
#pragma once

#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "config/config_map.hpp"
#include "util/diagnostics.hpp"

namespace quillon {

enum class StoryKind { plain, petri_net, ordered, multilinear_with_aspects, multilinear };

std::string_view story_kind_name(StoryKind kind);

// One row of the decision table; the paths are joined to the base directory and only those the
// kind uses are set.
struct StartVariant {
  StoryKind kind = StoryKind::plain;
  std::string multilinear_path;
  std::string aspects_path;
  std::string net_path;
  std::string names_path;
  std::string order_path;
};

// The values of the five story-path keys, each present or not.
struct StoryPathKeys {
  std::optional<std::string> multilinear, aspects, net, names, order;
};

// The start variant for the keys present, or nullopt for a combination the table does not list.
std::optional<StartVariant> choose_variant(const StoryPathKeys& keys, std::string_view base_dir);

// The base directory from the main file path and the value of Path:base, if any.
std::string base_directory(std::string_view main_path, const std::optional<std::string>& base);

// What the start-up receives: the map without Path:base and the story-path keys.
struct LaunchInput {
  ConfigMap config;
  std::string main_path;
  std::string base_dir;
  StartVariant variant;
};

// Steps up to the choice of variant. On failure the message has been reported and the result is
// the exit status (1).
std::expected<LaunchInput, int> launch(std::span<const std::string> args, Diagnostics& diag);

}  // namespace quillon
