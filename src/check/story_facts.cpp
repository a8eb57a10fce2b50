/*
 * Reads the story's files a second time, beside the started engine, to say where each event and
 * its dialog are written and why an event has no dialog. There is one story_facts overload per
 * kind of story, and each fills the events by event number, so a position in that list must match
 * the engine's number. For the keyed kinds, the engine's dialog map decides whether an event has a
 * dialog, and the files only explain the outcome. Keys taken by events are gathered on the way and
 * then compared with all the keys written, which gives the findings on duplicate and unused
 * dialogs. The aspect findings of a multilinear story come last, because they take their file and
 * line from the finished events.
 */
#include "check/story_facts.hpp"

#include <fmt/core.h>

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <span>

#include "check/startup_adapter.hpp"
#include "dialog/dialog_loader.hpp"
#include "start/event_names.hpp"
#include "story/petri/names_file.hpp"
#include "util/files.hpp"
#include "util/paths.hpp"
#include "util/unicode.hpp"

namespace quillon::check {
namespace {

// The most values of an aspect a finding lists.
constexpr std::size_t kListedValues = 20;

void set_dialog_place(EventInfo& info, const std::optional<DialogPlace>& place) {
  if (!place) return;
  info.dialog_file = place->file;
  info.dialog_line = place->line;
}

// Keyed stories (Petri net, multilinear): a later dialog with the key of an earlier one
// replaces it, silently.
void report_duplicates(const std::vector<DialogKey>& keys, const DialogPlaces& places,
                       std::vector<Finding>& findings) {
  std::map<DialogKey, std::size_t> seen;
  for (const DialogKey& key : keys) {
    // Counts how often the key came before, so a key written three times gives two findings: one
    // at the first place pointing to the second, and one at the second pointing to the third. This
    // relies on keys and places listing the dialogs in the same order.
    const std::size_t occurrence = seen[key]++;
    if (occurrence == 0) continue;
    const auto earlier = place_of(places, key, occurrence - 1);
    const auto later = place_of(places, key, occurrence);
    findings.push_back(make_problem(
        FindingKind::duplicate_dialog,
        fmt::format("dialog '{}' is written again{}; this one is dropped", key_text(key),
                    later ? fmt::format(" at {}:{}", later->file, later->line) : std::string()),
        earlier ? earlier->file : std::string(), earlier ? earlier->line : 0));
  }
}

// Dialogs in the keyed map that no event takes.
void report_unused(const std::vector<DialogKey>& keys, const std::set<DialogKey>& claimed,
                   const DialogPlaces& places, std::string_view what_claims,
                   std::vector<Finding>& findings) {
  std::set<DialogKey> reported;
  for (const DialogKey& key : keys) {
    // Claimed keys are skipped first; the insert then lets a key that is written several times
    // through only once, since its repetition is reported separately.
    if (claimed.contains(key) || !reported.insert(key).second) continue;
    // SIZE_MAX lies beyond every occurrence and so asks for the last place, that of the dialog
    // which replaced the others.
    const auto place = place_of(places, key, SIZE_MAX);
    findings.push_back(
        make_problem(FindingKind::unused_dialog,
                     fmt::format("dialog '{}' is used by no event: {}", key_text(key), what_claims),
                     place ? place->file : std::string(), place ? place->line : 0));
  }
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Ordered and plain stories

StoryFacts story_facts(const OrderedStory& engine, const EventDialogs&, const LaunchRecord& launch,
                       const StartedStory& story) {
  StoryFacts facts;
  const std::string& story_path = story.settings.story_path;
  std::set<std::string> played_files;
  // Event numbers run on across the walks, while places and occurrences start afresh in each. If
  // the first walk holds three dialogs, the first dialog of the second walk is event 3, yet its
  // key is counted from 0 again.
  for (const OrderedWalk& walk : ordered_walks(launch.variant, story_path)) {
    DialogPlaces places;
    collect_dialog_places(walk.path, {}, places);
    std::map<DialogKey, std::size_t> occurrences;
    for (const DialogKey& key : dialog_keys(walk.path, story.registry)) {
      EventInfo info;
      const EventId event = facts.events.size();
      info.label = ordered_dialog_label(event);
      // Pairs the nth appearance of a key in this walk with the nth place where it is written.
      // Nothing is replaced in an ordered story, so dialogs with equal keys are separate events.
      const auto place = place_of(places, key, occurrences[key]++);
      info.name = ordered_dialog_name(key, place, walk);
      if (info.name.empty()) info.name = info.label;
      set_dialog_place(info, place);
      // A line of 0 means that no order file line led to this walk; the event is then defined
      // where its dialog is written.
      if (walk.order_line != 0) {
        info.file = order_file(launch.variant);
        info.line = walk.order_line;
      } else if (place) {
        info.file = place->file;
        info.line = place->line;
      }
      if (place) played_files.insert(place->file);
      facts.events.push_back(std::move(info));
    }
  }
  // The loader and this walk see the same files; should they ever differ, name events by number.
  facts.events.resize(engine.count());

  // Only a story with an order file can leave a dialog file out. Files are compared by their path
  // text, so both collections must spell a path in the same way, and a file with many dialogs is
  // reported once.
  if (std::holds_alternative<OrderedPaths>(launch.variant)) {
    DialogPlaces all;
    collect_dialog_places(story_path, {}, all);
    std::set<std::string> reported;
    for (const auto& [key, list] : all) {
      for (const DialogPlace& place : list) {
        if (played_files.contains(place.file) || !reported.insert(place.file).second) continue;
        facts.file_findings.push_back(
            make_problem(FindingKind::unused_dialog,
                         "dialog file is under the story path but the order file does not list it",
                         place.file, 0));
      }
    }
  }
  return facts;
}

// ---------------------------------------------------------------------------------------------
// Petri net stories

StoryFacts story_facts(const PetriNetStory& engine, const EventDialogs& dialogs,
                       const LaunchRecord& launch, const StartedStory& story) {
  StoryFacts facts;
  const std::size_t transitions = engine.net().transition_count();
  const std::string& names_path = names_file(launch.variant);
  const std::string& story_path = story.settings.story_path;

  DialogPlaces places;
  collect_dialog_places(story_path, {}, places);
  const std::vector<DialogKey> keys = dialog_keys(story_path, story.registry);
  const std::set<DialogKey> existing(keys.begin(), keys.end());

  // If the names file cannot be read, both lists stay empty, and each transition below is told
  // that the file has only 0 lines.
  const auto text = read_file(names_path);
  const std::vector<std::string_view> lines =
      text ? split_lines(*text) : std::vector<std::string_view>{};
  const std::vector<std::optional<DialogKey>> names =
      text ? parse_names_file(*text, transitions) : std::vector<std::optional<DialogKey>>{};

  // Filled in ascending transition order, which is what makes the recorded line the first one that
  // took the key.
  std::map<DialogKey, std::size_t> claimed_by;  // key -> the names line that took it
  facts.events.resize(transitions);
  for (std::size_t t = 0; t < transitions; ++t) {
    EventInfo& info = facts.events[t];
    info.label = fmt::format("transition {}", t);
    info.file = names_path;
    // Transition t belongs to line t + 1, so a net of five transitions with three names leaves
    // transitions 3 and 4 without a line; their line number stays 0.
    if (t >= names.size()) {
      info.name = info.label;
      info.why_no_dialog = fmt::format("the names file has only {} lines", names.size());
      continue;
    }
    info.line = t + 1;
    // An entry without a value could not be decoded. It is marked as unused so that it is reported
    // even if the transition is never callable.
    if (!names[t]) {
      info.name = info.label;
      info.why_no_dialog = "its names line is not valid UTF-8";
      info.entry_unused = true;
      continue;
    }
    const DialogKey& key = *names[t];
    info.name = key_text(key);
    if (dialogs.contains(t)) {
      claimed_by.emplace(key, t + 1);
      set_dialog_place(info, place_of(places, key, SIZE_MAX));
    } else if (const auto earlier = claimed_by.find(key); earlier != claimed_by.end()) {
      info.why_no_dialog =
          fmt::format("its dialog '{}' went to line {} first", info.name, earlier->second);
      info.entry_unused = true;
    } else if (trim(lines[t]).empty()) {
      info.why_no_dialog = "its names line is blank";
    } else if (!existing.contains(key)) {
      info.why_no_dialog = fmt::format("no dialog is called '{}'", info.name);
      info.entry_unused = true;
    }
  }

  report_duplicates(keys, places, facts.file_findings);
  std::set<DialogKey> claimed;
  // Only keys whose dialog a transition really holds count as claimed; being named on a line is
  // not enough.
  for (const auto& [key, line] : claimed_by) claimed.insert(key);
  report_unused(keys, claimed, places, "no names-file line names it", facts.file_findings);
  for (std::size_t line = transitions; line < lines.size(); ++line) {
    if (trim(lines[line]).empty()) continue;
    facts.file_findings.push_back(make_problem(
        FindingKind::unused_names_entry,
        fmt::format("the net has {} transitions, so no transition reads this line", transitions),
        names_path, line + 1));
  }
  return facts;
}

// ---------------------------------------------------------------------------------------------
// Multilinear stories

StoryFacts story_facts(const MultilinearStory& engine, const EventDialogs& dialogs,
                       const LaunchRecord& launch, const StartedStory& story) {
  StoryFacts facts;
  const MultilinearDescription& description = engine.description();
  const std::string& story_path = story.settings.story_path;

  DialogPlaces places;
  collect_dialog_places(story_path, {}, places);
  const std::vector<DialogKey> keys = dialog_keys(story_path, story.registry);
  const std::set<DialogKey> existing(keys.begin(), keys.end());

  // Event headers are collected apart from the dialogs, because an event and its dialog share the
  // same key but are written in different places.
  DialogPlaces event_places;
  collect_dialog_places(description_path(launch.variant), {}, event_places, "mld");
  std::map<DialogKey, std::size_t> occurrences;

  std::map<DialogKey, EventId> first_event;
  std::set<DialogKey> claimed;
  facts.events.resize(description.event_count());
  for (EventId event = 0; event < description.event_count(); ++event) {
    const DialogKey& key = description.event(event).name;
    EventInfo& info = facts.events[event];
    info.name = key_text(key);
    info.label = fmt::format("event '{}'", info.name);
    info.file = description_path(launch.variant);
    // A header without condition lines defines no event, so a name written twice can count one
    // header too many; the place is then the later header.
    if (const auto place = place_of(event_places, key, occurrences[key]++)) {
      info.file = place->file;
      info.line = place->line;
    }
    // Every event name counts as claimed here, whether or not the event holds a dialog.
    claimed.insert(key);
    // When the name is already known, emplace changes nothing and returns the existing entry, so
    // `earlier` leads to the first event with this name and `first` is false.
    const auto [earlier, first] = first_event.emplace(key, event);
    if (dialogs.contains(event)) {
      set_dialog_place(info, place_of(places, key, SIZE_MAX));
    } else if (!first) {
      info.why_no_dialog = fmt::format(
          "an earlier event (number {}) has the same name and takes the dialog", earlier->second);
    } else if (!existing.contains(key)) {
      info.why_no_dialog = fmt::format("no dialog is called '{}'", info.name);
    }
  }
  report_duplicates(keys, places, facts.file_findings);
  report_unused(keys, claimed, places, "no event has this name", facts.file_findings);
  // Must follow the loop above, since the findings copy the file and line of the events filled
  // there.
  facts.model_findings = aspect_findings(engine, facts.events, story);
  return facts;
}

// Records for each aspect value the first event that tests it and the first that sets it, then
// reports the values where one of the two is lacking. `events` must hold an entry for each event
// number of the description. Findings come out by aspect, then by value.
std::vector<Finding> aspect_findings(const MultilinearStory& engine,
                                     const std::vector<EventInfo>& events,
                                     const StartedStory& story) {
  const MultilinearDescription& description = engine.description();
  const AspectTable& aspects = description.aspects();
  struct Use {
    std::optional<EventId> tested_by;  // the first event with a change starting from the value
    std::optional<EventId> set_by;     // the first event with a change ending in it
  };
  std::vector<std::vector<Use>> uses(aspects.size());
  // Sized to the aspect table, so the indexes in each change must lie within it.
  for (std::size_t a = 0; a < aspects.size(); ++a) uses[a].resize(aspects[a].values.size());
  for (EventId event = 0; event < description.event_count(); ++event) {
    for (const std::span<const Change> group : description.groups(event)) {
      for (const Change& change : group) {
        // A change always tests the value it starts from, but sets a value only if it moves. A
        // change from 1 to 2 tests 1 and sets 2; one from 2 to 2 is a mere condition and only
        // tests 2. Counting the latter as setting would hide a value that no event reaches.
        Use& from = uses[change.aspect][change.from];
        if (!from.tested_by) from.tested_by = event;
        if (change.from != change.to) {
          Use& to = uses[change.aspect][change.to];
          if (!to.set_by) to.set_by = event;
        }
      }
    }
  }
  const auto& settings = story.aspect_settings.changes;
  // The settings table may be shorter than the aspect table, so both indexes are checked before
  // use; a value beyond it has no settings.
  const auto has_settings = [&](std::size_t a, std::size_t v) {
    return a < settings.size() && v < settings[a].size() && !settings[a][v].empty();
  };
  const auto event_name = [&](EventId event) { return key_text(description.event(event).name); };

  std::vector<Finding> findings;
  for (std::size_t a = 0; a < aspects.size(); ++a) {
    const Aspect& aspect = aspects[a];
    for (std::size_t v = 1; v < aspect.values.size(); ++v) {  // value 0 is set by the start
      const Use& use = uses[a][v];
      if (use.tested_by && !use.set_by) {
        // The values help to spot a misspelling; an aspect with very many would make the
        // report grow with the square of the story, so only the first are listed.
        std::string values;
        // An aspect with 25 values lists the first 20 and ends with "and 5 more".
        const std::size_t listed = std::min(aspect.values.size(), kListedValues);
        for (std::size_t i = 0; i < listed; ++i) {
          if (!values.empty()) values += ", ";
          values += fmt::format("'{}'", aspect.values[i]);
        }
        if (listed < aspect.values.size()) {
          values += fmt::format(" and {} more", aspect.values.size() - listed);
        }
        const EventInfo& tester = events[*use.tested_by];
        findings.push_back(make_problem(
            FindingKind::aspect_never_set,
            fmt::format(
                "aspect '{}' value '{}' is tested by event '{}' but no event sets it (values: {})",
                aspect.name, aspect.values[v], event_name(*use.tested_by), values),
            tester.file, tester.line));
      } else if (use.set_by && !use.tested_by && !has_settings(a, v)) {
        // A value that an Aspect: setting uses has an effect without any condition, so it is left
        // out. The rest is only a note, unlike the problem above. Values that are both set and
        // tested, or neither, give no finding.
        const EventInfo& setter = events[*use.set_by];
        findings.push_back(make_note(
            FindingKind::aspect_never_tested,
            fmt::format(
                "aspect '{}' value '{}' is set by event '{}' but no condition or Aspect: setting "
                "tests it",
                aspect.name, aspect.values[v], event_name(*use.set_by)),
            setter.file, setter.line));
      }
    }
  }
  return findings;
}

}  // namespace quillon::check
