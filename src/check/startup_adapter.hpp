// The checker's only contact with the start-up hand-off: how the launch reports its failure and
// what a started engine holds. Keeping every access here means a change in the shape of
// StartedEngine or of launch's result touches this file alone.
#pragma once

#include <expected>
#include <span>
#include <string>

#include "start/launcher.hpp"
#include "start/startup.hpp"
#include "story/story_engine.hpp"
#include "util/diagnostics.hpp"

namespace quillon::check {

// The launch as quillon does it: its message reaches `diagnostics`, and the failure is kept for
// the report.
inline std::expected<LaunchInput, StartupFailure> launch_story(std::span<const std::string> args,
                                                               Diagnostics& diagnostics) {
  auto input = launch(args);
  if (!input) diagnostics.line(input.error().message);
  return input;
}

// The story kind as the report names it.
inline std::string_view story_kind_name(const StartVariant& variant) {
  constexpr std::string_view kNames[] = {"plain", "ordered", "Petri net", "multilinear"};
  static_assert(std::size(kNames) == std::variant_size_v<StartVariant>);
  if (const auto* multilinear = std::get_if<MultilinearPaths>(&variant)) {
    if (multilinear->aspects) return "multilinear with aspects";
  }
  return kNames[variant.index()];
}

// The story files of the variant's kind; empty for the other kinds.
inline const std::string& order_file(const StartVariant& variant) {
  static const std::string none;
  const auto* paths = std::get_if<OrderedPaths>(&variant);
  return paths ? paths->order : none;
}
inline const std::string& names_file(const StartVariant& variant) {
  static const std::string none;
  const auto* paths = std::get_if<PetriPaths>(&variant);
  return paths ? paths->names : none;
}
inline const std::string& description_path(const StartVariant& variant) {
  static const std::string none;
  const auto* paths = std::get_if<MultilinearPaths>(&variant);
  return paths ? paths->description : none;
}

// What the checker reads of a started engine: the engine in its fresh state, the dialogs of its
// events and its aspects. Borrowed from the StartedEngine, which must outlive it.
template <StoryEngine E>
struct EngineView {
  const E& engine;
  const EventDialogs& event_dialogs;
  const AspectList& aspect_list;
};

template <StoryEngine E>
EngineView<E> engine_view(const StartedEngine<E>& started) {
  return {started.engine, started.event_dialogs, started.aspect_list};
}

}  // namespace quillon::check
