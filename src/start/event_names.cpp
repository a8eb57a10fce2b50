/*
 * Builds a list of dialog names indexed by event number, for whichever kind of story was started.
 * The type of the running engine picks the source: walks over the dialog files, the names file of
 * a Petri net, or the multilinear description. Names of events without a dialog are then blanked
 * in place rather than removed, so that the index still equals the event number.
 */
#include "start/event_names.hpp"

#include <fmt/core.h>

#include <map>

#include "story/petri/names_file.hpp"
#include "util/files.hpp"
#include "util/paths.hpp"
#include "util/unicode.hpp"

namespace quillon {
namespace {

// The position in the result is the event number, so the walks must stay in play order and each
// key must add exactly one entry, even when nothing names it.
std::vector<std::string> ordered_names(const StartVariant& variant, const StartedStory& story) {
  std::vector<std::string> names;
  for (const OrderedWalk& walk : ordered_walks(variant, story.settings.story_path)) {
    DialogPlaces places;
    collect_dialog_places(walk.path, {}, places);
    std::map<DialogKey, std::size_t> occurrences;
    for (const DialogKey& key : dialog_keys(walk.path, story.registry)) {
      // The count tells apart dialogs that share a key within one walk: the first asks for
      // occurrence 0, the second for 1. It starts afresh with the next walk.
      std::string name = ordered_dialog_name(key, place_of(places, key, occurrences[key]++), walk);
      // The size before the push is this event's number: with two names stored, the label is
      // "dialog 3".
      if (name.empty()) name = ordered_dialog_label(names.size());
      names.push_back(std::move(name));
    }
  }
  return names;
}

std::vector<std::string> petri_names(const PetriPaths& paths, const PetriNetStory& engine) {
  const auto text = read_file(paths.names);
  if (!text) return {};
  std::vector<std::string> names;
  // A transition without a key still takes a slot, or later names would move to the wrong
  // transition.
  for (const auto& key : parse_names_file(*text, engine.net().transition_count())) {
    names.push_back(key ? key_text(*key) : std::string());
  }
  return names;
}

std::vector<std::string> multilinear_names(const MultilinearStory& engine) {
  const MultilinearDescription& description = engine.description();
  std::vector<std::string> names;
  for (EventId event = 0; event < description.event_count(); ++event) {
    names.push_back(key_text(description.event(event).name));
  }
  return names;
}

}  // namespace

std::vector<OrderedWalk> ordered_walks(const StartVariant& variant, const std::string& story_path) {
  const auto* ordered = std::get_if<OrderedPaths>(&variant);
  if (!ordered) return {{story_path, 0}};
  std::vector<OrderedWalk> walks;
  const auto text = read_file(ordered->order);
  if (!text) return walks;
  const std::vector<std::string_view> lines = split_lines(*text);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string_view path = trim(lines[i]);
    if (!path.empty()) walks.push_back({join_path(story_path, path), i + 1});
  }
  return walks;
}

std::string ordered_dialog_label(EventId event) {
  return fmt::format("dialog {}", event + 1);
}

std::string ordered_dialog_name(const DialogKey& key, const std::optional<DialogPlace>& place,
                                const OrderedWalk& walk) {
  std::string name = key_text(key);
  if (place && (key.empty() || walk.order_line != 0)) {
    name = std::string(file_name(place->file)) + (key.empty() ? "" : "#" + name);
  }
  return name;
}

std::vector<std::string> event_dialog_names(const StartVariant& variant,
                                            const StartedStory& story) {
  std::vector<std::string> names = std::visit(
      [&](const auto& started) -> std::vector<std::string> {
        using E = std::decay_t<decltype(started.engine)>;
        if constexpr (std::is_same_v<E, OrderedStory>) {
          return ordered_names(variant, story);
        } else if constexpr (std::is_same_v<E, PetriNetStory>) {
          const auto* paths = std::get_if<PetriPaths>(&variant);
          return paths ? petri_names(*paths, started.engine) : std::vector<std::string>{};
        } else {
          return multilinear_names(started.engine);
        }
      },
      story.story);
  // Only the events with a dialog are named.
  const EventDialogs& dialogs =
      std::visit([](const auto& started) -> const EventDialogs& { return started.event_dialogs; },
                 story.story);
  // Bounded by the names, not the event count, since an unreadable names file leaves the list
  // empty.
  for (EventId event = 0; event < names.size(); ++event) {
    if (!dialogs.contains(event)) names[event].clear();
  }
  return names;
}

}  // namespace quillon
