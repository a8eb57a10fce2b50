/*
 * Builds the checker's report in three layers. check_story turns each load message into a finding,
 * then visits the story variant and hands an engine view to check_engine, which gathers the story
 * facts, times the state search and lets search_findings read its result. Findings pile up in one
 * list in the order they are made and are sorted by severity at the very end, so the order of the
 * appends decides the order within a severity. Suggestions for load messages rest on the exact
 * opening words of the message text. failed_report serves a story that never started and needs no
 * engine.
 */
#include "check/check_story.hpp"

#include <fmt/core.h>

#include <algorithm>
#include <chrono>
#include <variant>

#include "check/config_places.hpp"
#include "check/startup_adapter.hpp"
#include "story/state_search.hpp"
#include "check/story_facts.hpp"
#include "check/suggest.hpp"
#include "layout/dialog_layout.hpp"
#include "scene/setting_parse.hpp"

namespace quillon::check {
namespace {

// Overwrites file, line and key together, so anything the finding held there before is lost;
// message, severity and suggestion stay as they were.
Finding placed_finding(Finding finding, const SourcePlace& place) {
  finding.file = place.file;
  finding.line = place.line;
  finding.key = place.key;
  return finding;
}

// The name `name` most likely meant among the setting names: a misspelt category, or a
// misspelt name of a category of fixed names. Character forms keep their prefix.
std::optional<std::string> setting_suggestion(std::string_view name,
                                              const SettingsRegistry& registry) {
  // Collects the character part so that the search below sees the bare setting name. With
  // "Character:Ann:x:y" the search for ':' begins at 10, the length of "Character:", and finds it
  // at 13; prefix becomes "Character:Ann:" and name "x:y". A form without that second colon gets
  // no suggestion.
  std::string prefix;
  while (name.starts_with("Character:")) {
    const std::size_t colon = name.find(':', 10);
    if (colon == std::string_view::npos) return std::nullopt;
    prefix += name.substr(0, colon + 1);
    name.remove_prefix(colon + 1);
  }
  const std::size_t colon = name.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  const std::string_view category = name.substr(0, colon);
  std::vector<std::string> categories;
  for (const std::string_view known : setting_categories()) categories.emplace_back(known);
  // With an unknown category only the category is replaced, and the text from the colon on is
  // carried over unchecked. The suggestion can therefore still hold a misspelt second half.
  if (std::ranges::find(categories, category) == categories.end()) {
    const auto nearest = nearest_name(category, categories);
    if (!nearest) return std::nullopt;
    return prefix + *nearest + std::string(name.substr(colon));
  }
  // The category is known here, so the slip must be in the rest: the whole name, category
  // included, is compared with the fixed names.
  const auto nearest = nearest_name(name, fixed_setting_names(registry));
  if (!nearest) return std::nullopt;
  return prefix + *nearest;
}

// The message's own inserted name, after its fixed start.
std::optional<std::string_view> after(std::string_view message, std::string_view start) {
  // The result is a view into message, so it must not outlive the text it was cut from.
  if (!message.starts_with(start)) return std::nullopt;
  return message.substr(start.size());
}

// For the loading messages that name something unknown, the known name nearest to it.
std::optional<std::string> warning_suggestion(std::string_view message,
                                              const SettingsRegistry& registry,
                                              const AspectList& aspects) {
  // These openings must match the loader's wording to the letter, with the trailing space. If a
  // message is reworded there, its branch no longer matches and the finding just loses its
  // suggestion.
  if (auto name = after(message, "Setting not available: ")) {
    return setting_suggestion(*name, registry);
  }
  if (auto name = after(message, "Unknown aspect setting: ")) {
    return setting_suggestion(*name, registry);
  }
  if (auto name = after(message, "Unknown aspect: ")) {
    std::vector<std::string> names;
    for (const AspectDescription& aspect : aspects) names.push_back(aspect.name);
    return nearest_name(*name, names);
  }
  if (auto name = after(message, "Unknown aspect value: ")) {
    // The aspect's name may hold no ':', so the first one ends it.
    const std::size_t colon = name->find(':');
    if (colon == std::string_view::npos) return std::nullopt;
    const std::string_view aspect_name = name->substr(0, colon);
    // Only the values of the named aspect are compared, so a near value of another aspect is not
    // offered. For "door:opne" with a value "open" near enough, the result is "door:open"; an
    // unknown aspect, or no near value, ends in no suggestion.
    for (const AspectDescription& aspect : aspects) {
      if (aspect.name != aspect_name) continue;
      auto value = nearest_name(name->substr(colon + 1), aspect.values);
      if (value) return fmt::format("{}:{}", aspect_name, *value);
    }
    return std::nullopt;
  }
  if (auto name = after(message, "Undefined image object ")) {
    std::vector<std::string> groups;
    for (std::size_t g = 0; g < registry.group_count(); ++g) {
      groups.push_back(registry.group_name(static_cast<GroupIndex>(g)));
    }
    return nearest_name(*name, groups);
  }
  if (auto name = after(message, "Unknown layout property: ")) {
    std::vector<std::string> properties;
    for (const std::string_view property : layout_property_names()) {
      properties.emplace_back(property);
    }
    return nearest_name(*name, properties);
  }
  return std::nullopt;
}

// An entry whose script has no blocks counts the same as no entry at all. search_findings relies
// on this to report each such event in its event loop and not in its dialog loop.
bool is_candidate(const EventDialogs& dialogs, EventId event) {
  const auto found = dialogs.find(event);
  return found != dialogs.end() && !found->second.blocks.empty();
}

// Falls back to the number when the event lies outside the list or has an empty name: event 7 of a
// list of five reads "event 7".
std::string event_name(EventId event, const std::vector<EventInfo>& events) {
  return event < events.size() && !events[event].name.empty() ? events[event].name
                                                              : fmt::format("event {}", event);
}

// Empty when the state is the start itself, since no event leads there; the endings below test for
// exactly that.
std::vector<std::string> dialog_path(const SearchResult& search, StateIndex state,
                                     const std::vector<EventInfo>& events) {
  std::vector<std::string> path;
  for (const EventId event : search.path_to(state)) path.push_back(event_name(event, events));
  return path;
}

// A loop the reader can never leave, named by its dialogs, at the place of the first.
Finding loop_finding(const SearchResult& search, const SearchResult::Loop& loop,
                     const std::vector<EventInfo>& events) {
  // Joined in loop order, as in 'a' > 'b'. The loop must hold at least one event and one state,
  // because front() is called on both lists below.
  std::string dialogs;
  for (const EventId event : loop.events) {
    if (!dialogs.empty()) dialogs += " > ";
    dialogs += fmt::format("'{}'", event_name(event, events));
  }
  const std::string message =
      loop.events.size() == 1
          ? fmt::format(
                "dialog {} repeats for ever: it is the only way on from itself, so the "
                "reader can never leave it and the story never ends",
                dialogs)
          : fmt::format(
                "dialogs {} repeat for ever: each is the only way on from the one "
                "before, so the reader can never leave the loop and the story never ends",
                dialogs);
  const EventId first = loop.events.front();
  const EventInfo* info = first < events.size() ? &events[first] : nullptr;
  // The path leads to the first state of the loop, so the reader of the report sees how the story
  // gets caught in it.
  return make_warning(FindingKind::endless_loop, message, info ? info->dialog_file : std::string(),
                      info ? info->dialog_line : 0,
                      dialog_path(search, loop.states.front(), events));
}

// The findings the state search gives: dialogs never reached, events skipped for want of a
// dialog, loops the reader can never leave, the endings, and whether the bound cut the search
// short.
void search_findings(const SearchResult& search, const EventDialogs& dialogs,
                     const std::vector<EventInfo>& events, const CheckOptions& options,
                     std::vector<Finding>& findings, std::vector<Finding>& endings) {
  // An incomplete search weakens what follows: an event not seen as callable may still be callable
  // in a state beyond the bound. Hence the milder wording for unreachable dialogs and the test of
  // complete before the no-ending note.
  if (!search.complete) {
    findings.push_back(make_problem(
        FindingKind::search_cut_short,
        fmt::format("the search stopped at {} states (--max-states); the findings below cover only "
                    "those",
                    search.state_count()),
        {}, 0));
  }
  // Scripts without blocks are left to the event loop below, so one event is not reported twice.
  // The dialog map may hold an event beyond the list, which is why info can be null.
  for (const auto& [event, script] : dialogs) {
    if (script.blocks.empty() || search.ever_callable(event)) continue;
    const EventInfo* info = event < events.size() ? &events[event] : nullptr;
    findings.push_back(
        make_problem(FindingKind::unreachable_dialog,
                     fmt::format("dialog '{}' ({}) is never reached: {}", info ? info->name : "?",
                                 info ? info->label : fmt::format("event {}", event),
                                 search.complete ? "its event is never callable from the start"
                                                 : "its event was not callable in any state seen"),
                     info ? info->dialog_file : std::string(), info ? info->dialog_line : 0));
  }
  // An event without a usable dialog has three outcomes: callable somewhere gives a problem with
  // the way there, never callable but marked entry_unused gives the unused entry, and otherwise
  // nothing is reported.
  for (EventId event = 0; event < events.size(); ++event) {
    const EventInfo& info = events[event];
    if (is_candidate(dialogs, event)) continue;
    if (search.ever_callable(event)) {
      std::string why = dialogs.contains(event) ? "its dialog has no blocks" : "it has no dialog";
      if (!info.why_no_dialog.empty()) why += fmt::format(" ({})", info.why_no_dialog);
      // first_callable is read only after ever_callable has said yes, so there is a state to trace
      // the path to.
      findings.push_back(make_problem(
          FindingKind::event_without_dialog,
          fmt::format("{} becomes callable but {}, so the player skips it", info.label, why),
          info.file, info.line, dialog_path(search, search.first_callable[event], events)));
    } else if (info.entry_unused) {
      findings.push_back(
          make_problem(FindingKind::unused_names_entry,
                       fmt::format("{} has no dialog: {}", info.label, info.why_no_dialog),
                       info.file, info.line));
    }
  }

  for (const SearchResult::Loop& loop : search.closed_loops) {
    findings.push_back(loop_finding(search, loop, events));
  }

  std::size_t listed = 0;
  for (const StateIndex state : search.endings) {
    // The count is compared before it is raised, so exactly max_listed_endings are listed and a
    // limit of 0 lists none. With a limit of 100 and 130 endings, the note after the loop speaks
    // of 30 more.
    if (listed++ == options.max_listed_endings) break;
    Finding ending = make_note(FindingKind::ending, {});
    ending.path = dialog_path(search, state, events);
    if (ending.path.empty()) {
      ending.message = "the story ends at once: no event with a dialog is callable at the start";
    } else {
      // Looked up only on a non-empty path: the start state was entered by no event, so via has
      // nothing to say about it.
      const EventInfo& last = events[search.via[state]];
      ending.file = last.dialog_file;
      ending.line = last.dialog_line;
      ending.message =
          fmt::format("the story can end after {} dialog{}, with '{}'", ending.path.size(),
                      ending.path.size() == 1 ? "" : "s", ending.path.back());
    }
    endings.push_back(std::move(ending));
  }
  if (search.endings.size() > options.max_listed_endings) {
    endings.push_back(make_note(FindingKind::ending,
                                fmt::format("{} more endings are not listed",
                                            search.endings.size() - options.max_listed_endings),
                                {}, 0));
  }
  if (search.endings.empty() && search.complete) {
    endings.push_back(make_note(FindingKind::no_ending,
                                "no reachable state ends the story: it can always go on", {}, 0));
  }
}

template <SearchableStory E>
void check_engine(const EngineView<E>& view, const LaunchRecord& launch, const StartedStory& story,
                  const CheckOptions& options, Report& report) {
  // Comes before the search findings because they take names, labels and places from facts.events.
  // It is not const, since its finding lists are moved from further down; events stays intact and
  // is read again for the resource findings.
  StoryFacts facts = story_facts(view.engine, view.event_dialogs, launch, story);

  // The clock starts after the facts are gathered, so the reported seconds cover the search alone.
  const auto started = std::chrono::steady_clock::now();
  const SearchResult search =
      search_states(view.engine, view.event_dialogs,
                    {.max_states = options.max_states, .progress = options.progress});
  report.search = {
      .states = search.state_count(),
      .complete = search.complete,
      .seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count(),
  };

  // Kept apart from the other findings so that they can be appended last, behind any notes from
  // the facts; the stable sort then leaves them there.
  std::vector<Finding> endings;
  search_findings(search, view.event_dialogs, facts.events, options, report.findings, endings);
  for (Finding& finding : facts.file_findings) report.findings.push_back(std::move(finding));
  for (Finding& finding : facts.model_findings) report.findings.push_back(std::move(finding));
  for (Finding& finding : resource_findings(view.event_dialogs, facts.events, launch, story)) {
    report.findings.push_back(std::move(finding));
  }
  for (Finding& finding : endings) report.findings.push_back(std::move(finding));
}

}  // namespace

std::vector<LoadMessage> load_messages(const CollectedDiagnostics& diagnostics) {
  std::vector<LoadMessage> messages;
  for (std::size_t i = 0; i < diagnostics.lines.size(); ++i) {
    // places may be shorter than lines; a line without a partner gets an empty place instead of a
    // read past the end.
    messages.push_back({diagnostics.lines[i],
                        i < diagnostics.places.size() ? diagnostics.places[i] : SourcePlace()});
  }
  return messages;
}

Report check_story(const LaunchRecord& launch, const StartedStory& story,
                   const std::vector<LoadMessage>& load_warnings, const CheckOptions& options) {
  Report report;
  report.story_kind = std::string(story_kind_name(launch.variant));
  const ConfigPlaces config_places = ConfigPlaces::read(launch.config_files);
  // The view is a temporary, so aspect_list has to refer to a list that outlives it. The
  // spelled-out return type keeps the lambda from copying that list.
  const AspectList& aspects = std::visit(
      [](const auto& started) -> const AspectList& { return engine_view(started).aspect_list; },
      story.story);
  for (const LoadMessage& warning : load_warnings) {
    Finding finding = placed_finding(make_problem(FindingKind::load_warning, warning.text),
                                     config_places.resolve(warning.place));
    // An empty suggestion stands for none.
    finding.suggestion = warning_suggestion(warning.text, story.registry, aspects).value_or("");
    report.findings.push_back(std::move(finding));
  }
  std::visit(
      [&](const auto& started) {
        check_engine(engine_view(started), launch, story, options, report);
      },
      story.story);
  // These land behind the endings, but they are problems or warnings, so the sort below still
  // moves them ahead of the notes.
  for (Finding& finding : author_slips(launch, story))
    report.findings.push_back(std::move(finding));
  // Problems first, then warnings; notes (the aspect values only set) belong with the endings.
  std::ranges::stable_sort(report.findings, {}, &Finding::severity);
  return report;
}

// There is no registry or aspect list without a started story, so the messages get no suggestions
// here. All findings are problems and need no sorting: the failure stays last, after the warnings
// that led up to it.
Report failed_report(std::span<const std::string> config_files, std::string story_kind,
                     const std::vector<LoadMessage>& load_warnings, const StartupFailure& failure) {
  Report report;
  report.story_kind = std::move(story_kind);
  report.loaded = false;
  report.search.states = 0;
  const ConfigPlaces config_places = ConfigPlaces::read(config_files);
  for (const LoadMessage& warning : load_warnings) {
    report.findings.push_back(placed_finding(make_problem(FindingKind::load_warning, warning.text),
                                             config_places.resolve(warning.place)));
  }
  report.findings.push_back(placed_finding(make_problem(FindingKind::load_error, failure.message),
                                           config_places.resolve(failure.place)));
  return report;
}

}  // namespace quillon::check
