// The story description of a multilinear story: ".mld" files, alone or in a directory tree,
// whose headers name events and whose condition lines say how each event can happen.
#pragma once

#include <cstddef>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "story/multilinear/multilinear_model.hpp"

namespace quillon {

enum class LineErrorKind {
  input,                 // the line is not valid UTF-8
  expression,            // detail: the condition error's text
  conflicting,           // detail: the group refusal's text
  event_name_character,  // detail: the forbidden character
  no_event,
  subheader,
  too_many_combinations,  // the event's groups would exceed kMaxExpandedChanges
  section_too_long,       // the open headers' path exceeds kMaxSectionPath; detail: the limit
};
inline constexpr std::size_t kLineErrorKindCount = 8;

struct [[nodiscard]] LineError {
  LineErrorKind kind;
  std::string detail;
  std::string message() const;
};

// path_unreadable: the path exists, or may, but its metadata cannot be read for another cause
// than its absence (a path longer than the system allows); the message gives the system's text.
enum class MultilinearErrorKind {
  path_missing,
  open_failed,
  directory_unreadable,
  line,
  path_unreadable
};
inline constexpr std::size_t kMultilinearErrorKindCount = 5;

struct [[nodiscard]] MultilinearError {
  std::string path;  // the file or directory where the error arose
  MultilinearErrorKind kind;
  // For line errors: the 0-based line of the offending line; for conflicting conditions the
  // 1-based line of the last header handled, or 0 before any header.
  std::size_t line = 0;
  LineError line_error{};
  std::string system_text{};  // path_unreadable: e.g. "File name too long"
  std::string message() const;
};

// Adds the events of one description file's text, in order. Event names start with `prefix`
// (directories and file stem; empty for a file named directly, which then needs a header before
// its first condition line). `path` only names the file in errors.
[[nodiscard]] std::expected<void, MultilinearError> parse_description(
    std::string_view text, const std::string& path, const std::vector<std::string>& prefix,
    MultilinearDescription& description);

// Reads a description file or walks a directory tree of them, entries sorted by name so that
// event numbers do not depend on the file system. Files without the extension "mld" are ignored.
[[nodiscard]] std::expected<void, MultilinearError> read_description(
    const std::string& path, MultilinearDescription& description);

}  // namespace quillon
