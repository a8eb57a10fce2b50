/*
 * Builds findings and turns a finished report into text or JSON. A finding starts in one of the
 * three make functions, which differ in the severity they set, and callers collect findings in a
 * report. Both formatters walk that list in its given order, neither sorting nor changing it, so
 * output order is the order the checks ran. They share the severity names, the error and warning
 * counts and the rule for which kinds carry a path, but escape text differently: the text form
 * escapes each finished line, the JSON form each string as it is appended.
 */
#include "check/findings.hpp"

#include <fmt/core.h>

#include <algorithm>

#include "util/diagnostics.hpp"

namespace quillon::check {
namespace {

// The switch has no default label, so a compiler can warn when a new severity lacks a name here;
// the return after it covers a value outside the enum.
std::string_view severity_name(Severity severity) {
  switch (severity) {
    case Severity::error:
      return "error";
    case Severity::warning:
      return "warning";
    case Severity::note:
      return "note";
  }
  return "note";
}

// The kinds whose path is the way there, printed after the message and kept in the JSON form.
bool has_path(FindingKind kind) {
  return kind == FindingKind::ending || kind == FindingKind::event_without_dialog ||
         kind == FindingKind::endless_loop;
}

// Walks the whole list on each call. Nothing is cached, so the count stays right when findings are
// added or their severity changes.
std::size_t count_of(const Report& report, Severity severity) {
  return static_cast<std::size_t>(
      std::count_if(report.findings.begin(), report.findings.end(),
                    [&](const Finding& finding) { return finding.severity == severity; }));
}

// The prefix has three forms: nothing without a file, "a.qlx: " without a line, and "a.qlx:12: "
// with both. Each non-empty form ends in a colon and a space, so the caller can append the
// severity directly. A line without a file is dropped.
std::string location(const Finding& finding) {
  if (finding.file.empty()) return {};
  if (finding.line == 0) return finding.file + ": ";
  return fmt::format("{}:{}: ", finding.file, finding.line);
}

std::string joined_path(const std::vector<std::string>& path) {
  std::string out;
  for (const std::string& step : path) {
    if (!out.empty()) out += " > ";
    out += step;
  }
  return out;
}

// Appends `text` to `out` as a complete JSON string, quotes included, so callers add none of their
// own.
void append_json_string(std::string& out, std::string_view text) {
  out += '"';
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // Plain char may be signed, and then a UTF-8 byte such as 0xc2 would be negative and pass the
    // test for being below 0x20. The range tests therefore use the unsigned value.
    const auto byte = static_cast<unsigned char>(c);
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (byte < 0x20 || byte == 0x7f) {
          out += fmt::format("\\u{:04x}", byte);
        } else if (byte == 0xc2 && i + 1 < text.size() &&
                   static_cast<unsigned char>(text[i + 1]) <= 0x9f) {
          // A C1 control (U+0080 to U+009F, 0xc2 then 0x80 to 0x9f): a document shown on a
          // terminal must not drive it either.
          out += fmt::format("\\u{:04x}", static_cast<unsigned char>(text[++i]));
        } else {
          out += c;  // UTF-8 passes through; the loaders accept only valid UTF-8 text
        }
    }
  }
  out += '"';
}

}  // namespace

// These strings are output that other programs may match on, so renaming one changes the JSON
// form. A new kind needs a case here, or it is printed as "unknown".
std::string_view finding_kind_name(FindingKind kind) {
  switch (kind) {
    case FindingKind::load_warning:
      return "load-warning";
    case FindingKind::unreachable_dialog:
      return "unreachable-dialog";
    case FindingKind::event_without_dialog:
      return "event-without-dialog";
    case FindingKind::unused_dialog:
      return "unused-dialog";
    case FindingKind::unused_names_entry:
      return "unused-names-entry";
    case FindingKind::duplicate_dialog:
      return "duplicate-dialog";
    case FindingKind::ending:
      return "ending";
    case FindingKind::no_ending:
      return "no-ending";
    case FindingKind::aspect_never_set:
      return "aspect-value-never-set";
    case FindingKind::aspect_never_tested:
      return "aspect-value-never-tested";
    case FindingKind::missing_image:
      return "missing-image";
    case FindingKind::undefined_parameter:
      return "undefined-parameter";
    case FindingKind::search_cut_short:
      return "search-cut-short";
    case FindingKind::endless_loop:
      return "endless-loop";
    case FindingKind::load_error:
      return "load-error";
    case FindingKind::tab_indentation:
      return "tab-indentation";
    case FindingKind::unknown_speaker:
      return "unknown-speaker";
    case FindingKind::colon_starts_block:
      return "colon-starts-block";
  }
  return "unknown";
}

// The other two make functions build on this one. The key and the suggestion stay empty; a caller
// that has them sets them on the returned finding.
Finding make_problem(FindingKind kind, std::string message, std::string file, std::size_t line,
                     std::vector<std::string> path) {
  Finding finding;
  finding.severity = Severity::error;
  finding.kind = kind;
  finding.file = std::move(file);
  finding.line = line;
  finding.message = std::move(message);
  finding.path = std::move(path);
  return finding;
}

Finding make_warning(FindingKind kind, std::string message, std::string file, std::size_t line,
                     std::vector<std::string> path) {
  Finding finding = make_problem(kind, std::move(message), std::move(file), line, std::move(path));
  // Replaces the error severity set by make_problem, so the finding no longer counts towards
  // error_count.
  finding.severity = Severity::warning;
  return finding;
}

Finding make_note(FindingKind kind, std::string message, std::string file, std::size_t line,
                  std::vector<std::string> path) {
  Finding finding = make_problem(kind, std::move(message), std::move(file), line, std::move(path));
  finding.severity = Severity::note;
  return finding;
}

std::size_t Report::error_count() const {
  return count_of(*this, Severity::error);
}

std::size_t Report::warning_count() const {
  return count_of(*this, Severity::warning);
}

// Each finding becomes one line made of place, severity, message, suggestion and path, in that
// order. The summary line comes last, even when there are no findings.
std::string format_text(const Report& report) {
  std::string out;
  for (const Finding& finding : report.findings) {
    std::string line = location(finding);
    line += severity_name(finding.severity);
    line += ": ";
    line += finding.message;
    if (!finding.suggestion.empty()) {
      line += fmt::format(" (did you mean '{}'?)", finding.suggestion);
    }
    if (has_path(finding.kind)) {
      if (!finding.path.empty()) {
        line += fmt::format(" (shortest way: {})", joined_path(finding.path));
      } else if (finding.kind != FindingKind::ending) {
        // An empty path means no dialog was played before the event or loop was reached. An ending
        // with an empty path gets no suffix at all.
        line += " (at the start)";
      }
    }
    // Messages quote the story's own text (names, dialog keys, paths), which must not drive
    // the terminal the report is read on; a line feed in them must not start a line either.
    out += escape_control_characters(line);
    // Added after the escaping, so this line feed stays a real one while those inside the message
    // do not.
    out += '\n';
  }
  const std::size_t errors = report.error_count();
  const std::size_t warnings = report.warning_count();
  if (!report.loaded) {
    out += report.story_kind.empty() ? std::string("the story does not load")
                                     : fmt::format("{} story: does not load", report.story_kind);
    // The plural is used for every count but one: "0 problems", "1 problem", "2 problems".
    out += fmt::format("; {} problem{} found", errors, errors == 1 ? "" : "s");
  } else {
    out += fmt::format("{} story: {} state{} explored{}; {} problem{} found", report.story_kind,
                       report.search.states, report.search.states == 1 ? "" : "s",
                       report.search.complete ? "" : " (search cut short)", errors,
                       errors == 1 ? "" : "s");
  }
  // Warnings are mentioned when there are some; notes are not counted in the summary.
  if (warnings != 0) out += fmt::format(", {} warning{}", warnings, warnings == 1 ? "" : "s");
  out += '\n';
  return out;
}

// Writes the JSON by hand, with one finding per line so that the output can also be read line by
// line.
std::string format_json(const Report& report) {
  std::string out = "{\"story_kind\":";
  if (report.story_kind.empty()) {
    // null tells a reader that the configuration did not get as far as naming a kind, which an
    // empty string would leave unclear.
    out += "null";
  } else {
    append_json_string(out, report.story_kind);
  }
  out += fmt::format(
      ",\"loaded\":{},\"states\":{},\"complete\":{},\"problems\":{},\"warnings\":{},"
      "\"findings\":[",
      report.loaded ? "true" : "false", report.search.states,
      report.search.complete ? "true" : "false", report.error_count(), report.warning_count());
  bool first = true;
  for (const Finding& finding : report.findings) {
    // The comma goes before every finding but the first, since JSON allows none after the last. An
    // empty list comes out as brackets around a line feed, which is still valid.
    if (!first) out += ',';
    first = false;
    out += "\n{\"severity\":";
    append_json_string(out, severity_name(finding.severity));
    out += ",\"kind\":";
    append_json_string(out, finding_kind_name(finding.kind));
    // Fields without a value are left out, here and for line, key and suggestion, so a reader must
    // test for their presence.
    if (!finding.file.empty()) {
      out += ",\"file\":";
      append_json_string(out, finding.file);
    }
    if (finding.line != 0) out += fmt::format(",\"line\":{}", finding.line);
    if (!finding.key.empty()) {
      out += ",\"key\":";
      append_json_string(out, finding.key);
    }
    out += ",\"message\":";
    append_json_string(out, finding.message);
    if (!finding.suggestion.empty()) {
      out += ",\"suggestion\":";
      append_json_string(out, finding.suggestion);
    }
    // For the kinds that have a path the array is written even when empty, so an empty array means
    // that no dialog comes before, while a missing one means the kind has no path.
    if (has_path(finding.kind)) {
      out += ",\"path\":[";
      for (std::size_t i = 0; i < finding.path.size(); ++i) {
        if (i != 0) out += ',';
        append_json_string(out, finding.path[i]);
      }
      out += ']';
    }
    out += '}';
  }
  out += "\n]}\n";
  return out;
}

}  // namespace quillon::check
