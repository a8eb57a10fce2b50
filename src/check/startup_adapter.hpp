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

// The launch as quillon does it: its messages reach `diagnostics`; the failure is the exit
// status.
inline std::expected<LaunchInput, int> launch_story(std::span<const std::string> args,
                                                    Diagnostics& diagnostics) {
  return launch(args, diagnostics);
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
  return {started.loaded.engine, started.loaded.event_dialogs, started.loaded.aspect_list};
}

}  // namespace quillon::check
