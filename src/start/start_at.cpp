/*
 * Finds the calls that bring a fresh story to a dialog given by name. The name is matched against
 * the names of all events, one bounded state search then covers all matches together, and the
 * shortest of the ways found wins. The story is read through a const reference, so this has to run
 * before make_player moves the engine and the dialogs out of it.
 */
#include "start/start_at.hpp"

#include <fmt/core.h>

#include "start/event_names.hpp"
#include "story/state_search.hpp"

namespace quillon {

std::expected<std::vector<EventId>, std::string> way_to_dialog(const StartVariant& variant,
                                                               const StartedStory& story,
                                                               std::string_view name) {
  const std::vector<std::string> names = event_dialog_names(variant, story);
  const EventDialogs& dialogs =
      std::visit([](const auto& started) -> const EventDialogs& { return started.event_dialogs; },
                 story.story);
  // A name can stand for more than one event (an order file that lists a file twice): the
  // nearest of them is taken. Only a dialog with something to show can be entered.
  std::vector<EventId> targets;
  for (EventId event = 0; event < names.size(); ++event) {
    const auto dialog = dialogs.find(event);
    if (names[event] == name && dialog != dialogs.end() && !dialog->second.blocks.empty()) {
      targets.push_back(event);
    }
  }
  const auto unreachable = [&] {
    return std::unexpected(fmt::format("Dialog {} cannot be reached", name));
  };
  if (targets.empty()) return unreachable();
  return std::visit(
      [&](const auto& started) -> std::expected<std::vector<EventId>, std::string> {
        const SearchResult search =
            search_states(started.engine, started.event_dialogs,
                          {.max_states = kStartAtMostStates, .until_candidate = targets});
        std::optional<std::vector<EventId>> shortest;
        for (const EventId target : targets) {
          if (!search.ever_callable(target)) continue;
          // The path ends in the state where the target first became callable, so the call of the
          // target itself is appended.
          std::vector<EventId> way = search.path_to(search.first_callable[target]);
          way.push_back(target);
          // Strictly shorter wins: with two ways of 3 calls, the target with the lower event
          // number is kept.
          if (!shortest || way.size() < shortest->size()) shortest = std::move(way);
        }
        if (!shortest) return unreachable();
        return std::move(*shortest);
      },
      story.story);
}

}  // namespace quillon
