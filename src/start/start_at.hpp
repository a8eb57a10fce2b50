// quillon --start-at NAME: the shortest way from the story's start to the dialog NAME (as the
// checker names dialogs), found by the state search over the engine before any window opens.
#pragma once

#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "start/launcher.hpp"
#include "start/startup.hpp"
#include "story/story_engine.hpp"

namespace quillon {

// The most story states the way is looked for among before the dialog counts as out of reach.
inline constexpr std::size_t kStartAtMostStates = 1'000'000;

// The events to call from the fresh engine, in order; the last is the dialog's own. Or the
// message "Dialog {} cannot be reached" when no event of that name is ever a forward candidate
// (a name no dialog has included). `variant` is the launch's, before the start-up took it.
[[nodiscard]] std::expected<std::vector<EventId>, std::string> way_to_dialog(
    const StartVariant& variant, const StartedStory& story, std::string_view name);

}  // namespace quillon
