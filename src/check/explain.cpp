/*
 * Writes out in words what each event needs and does. explain_story picks the engine kind, gathers
 * the story facts for names and places, and passes explain_events a callback that words one event:
 * conditions for a multilinear story, tokens and places for a Petri net. Other kinds return an
 * error text, as does a name that no event has.
 */
#include "check/explain.hpp"

#include <fmt/core.h>

#include "check/startup_adapter.hpp"
#include "check/story_facts.hpp"
#include "check/suggest.hpp"

namespace quillon::check {
namespace {

// A change as a condition line writes it: "aspect: value" for a pure condition, "aspect: from >
// to" for a change; an empty value shows as nothing, as the line would write it.
std::string change_text(const AspectTable& aspects, const Change& change) {
  // With the values open and shut, equal ends give "door: open" and a change gives "door: open >
  // shut". An empty start gives "door: > shut", an empty end "door: open >".
  const Aspect& aspect = aspects[change.aspect];
  const std::string& from = aspect.values[change.from];
  const std::string& to = aspect.values[change.to];
  std::string text = aspect.name + ":";
  if (!from.empty()) text += " " + from;
  if (change.from != change.to) text += to.empty() ? " >" : fmt::format(" > {}", to);
  return text;
}

// Groups are alternatives and the changes within one must hold together. Brackets appear only
// where both words could meet, as in "(a: x and b: y) or c: z"; a single group or a single change
// goes without.
std::string reading(const MultilinearDescription& description, EventId event) {
  std::string out;
  const GroupList groups = description.groups(event);
  const bool several = description.event(event).group_count > 1;
  for (const std::span<const Change> group : groups) {
    if (!out.empty()) out += " or ";
    std::string conditions;
    for (const Change& change : group) {
      if (!conditions.empty()) conditions += " and ";
      conditions += change_text(description.aspects(), change);
    }
    out += several && group.size() > 1 ? "(" + conditions + ")" : conditions;
  }
  return out;
}

std::string places_text(const std::vector<PlaceIndex>& places) {
  if (places.empty()) return "nothing";
  std::string out;
  for (const PlaceIndex place : places) {
    if (!out.empty()) out += ", ";
    out += fmt::format("place {}", place);
  }
  return out;
}

// Names are collected before the filter skips an event, so the suggestion can draw on the whole
// list. Events sharing the wanted name are all printed. Empty output is an error only when a name
// was asked for; a story without events gives an empty text.
template <typename Reading>
std::expected<std::string, std::string> explain_events(const std::vector<EventInfo>& events,
                                                       std::optional<std::string_view> only,
                                                       Reading&& read) {
  std::string out;
  std::vector<std::string> names;
  for (EventId event = 0; event < events.size(); ++event) {
    const EventInfo& info = events[event];
    names.push_back(info.name);
    if (only && info.name != *only) continue;
    if (!info.file.empty()) {
      out += info.line != 0 ? fmt::format("{}:{}: ", info.file, info.line)
                            : fmt::format("{}: ", info.file);
    }
    out += fmt::format("{}: {}\n", info.name, read(event));
  }
  if (out.empty() && only) {
    std::string message = fmt::format("No event is called {}", *only);
    if (const auto nearest = nearest_name(*only, names)) {
      message += fmt::format(" (did you mean '{}'?)", *nearest);
    }
    return std::unexpected(std::move(message));
  }
  return out;
}

}  // namespace

std::expected<std::string, std::string> explain_story(const LaunchRecord& launch,
                                                      const StartedStory& story,
                                                      std::optional<std::string_view> only) {
  if (const auto* started = std::get_if<StartedEngine<MultilinearStory>>(&story.story)) {
    const StoryFacts facts = story_facts(started->engine, started->event_dialogs, launch, story);
    const MultilinearDescription& description = started->engine.description();
    return explain_events(facts.events, only,
                          [&](EventId event) { return reading(description, event); });
  }
  if (const auto* started = std::get_if<StartedEngine<PetriNetStory>>(&story.story)) {
    const StoryFacts facts = story_facts(started->engine, started->event_dialogs, launch, story);
    // An event's number doubles as its index here, so facts.events and the transitions must run in
    // the same order.
    const auto& transitions = started->engine.net().transitions();
    return explain_events(facts.events, only, [&](EventId event) {
      const Transition& transition = transitions[event];
      return fmt::format("takes a token from {}; puts one on {}", places_text(transition.inputs),
                         places_text(transition.outputs));
    });
  }
  return std::unexpected(
      fmt::format("The events of this {} story have no conditions: each dialog follows the one "
                  "before",
                  story_kind_name(launch.variant)));
}

}  // namespace quillon::check
