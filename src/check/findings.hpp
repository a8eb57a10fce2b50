// What the checker tells an author: findings (problems that make the check fail) and notes
// (facts worth seeing, such as the story's endings), each with the place in the story's files it
// concerns, printed one per line for people or as one JSON document.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace quillon::check {

// error: a problem, the check fails; warning: most likely a problem, but a story may mean it,
// so the check does not fail; note: information, such as an ending. Reports list them in this
// order.
enum class Severity { error, warning, note };

// Stable names of what was found; they appear in the JSON form.
enum class FindingKind {
  load_warning,          // a message the loading printed (an unknown setting, ...)
  unreachable_dialog,    // an event with a dialog that is never callable from the start
  event_without_dialog,  // an event that becomes callable but has no dialog to show
  unused_dialog,         // a dialog that no event uses
  unused_names_entry,    // a names-file line that no transition reads, or that names no dialog
  duplicate_dialog,      // two dialogs with one key: the later replaces the earlier
  ending,                // a reachable state with nothing to go on with
  no_ending,             // no reachable state ends the story
  aspect_never_set,      // a value conditions test but no event sets
  aspect_never_tested,   // a value events set but no condition or aspect setting uses
  missing_image,  // an image file the player's reader refuses (missing, not PNG or JPEG, too big)
  undefined_parameter,  // a dialog-layout parameter that nothing defines
  search_cut_short,     // the state bound ended the search before every state was seen
  endless_loop,         // dialogs that follow each other for ever, with no choice and no end
  load_error,           // the story does not load: quillon's message, at the place it arose
  tab_indentation,      // a parameter line indented with a tab, which reads as dialog text
  unknown_speaker,      // a speaker that is not one of the configuration's characters
  colon_starts_block,   // an unindented text line with a colon, which starts a new block
};

std::string_view finding_kind_name(FindingKind kind);

struct Finding {
  Severity severity = Severity::error;
  FindingKind kind = FindingKind::load_warning;
  std::string file;      // the file it concerns; empty when there is none
  std::size_t line = 0;  // 1-based line in `file`; 0 when the data has no line
  std::string message;
  std::string key;         // the configuration key it concerns, if one does
  std::string suggestion;  // the known name nearest to a misspelt one, if any
  // For endings, late-callable events and endless loops: the dialogs played on the shortest
  // way there.
  std::vector<std::string> path;
};

Finding make_problem(FindingKind kind, std::string message, std::string file = {},
                     std::size_t line = 0, std::vector<std::string> path = {});
Finding make_warning(FindingKind kind, std::string message, std::string file = {},
                     std::size_t line = 0, std::vector<std::string> path = {});
Finding make_note(FindingKind kind, std::string message, std::string file = {},
                  std::size_t line = 0, std::vector<std::string> path = {});

struct SearchSummary {
  std::size_t states = 0;  // distinct states seen
  bool complete = true;    // false: the bound cut the search short
  double seconds = 0;
};

struct Report {
  std::string story_kind;         // empty when the configuration did not get as far as naming one
  bool loaded = true;             // false: the story did not load, and a load-error says why
  std::vector<Finding> findings;  // in the order the checks ran: stable for one story
  SearchSummary search;

  std::size_t error_count() const;
  std::size_t warning_count() const;
};

// One line per finding ("file:line: error: message"), then a summary line.
std::string format_text(const Report& report);
// The same findings as one JSON object.
std::string format_json(const Report& report);

}  // namespace quillon::check
