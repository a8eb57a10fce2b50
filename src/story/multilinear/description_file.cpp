#include "story/multilinear/description_file.hpp"

#include <fmt/core.h>
#include <sys/stat.h>

#include <array>
#include <cerrno>
#include <optional>
#include <variant>

#include "config/header_line.hpp"
#include "story/multilinear/condition.hpp"
#include "story/multilinear/names.hpp"
#include "util/enum_table.hpp"
#include "util/files.hpp"
#include "util/paths.hpp"
#include "util/try.hpp"
#include "util/unicode.hpp"

namespace quillon {

namespace {

constexpr std::array<EnumText<LineErrorKind>, kLineErrorKindCount> kLineErrorTexts{{
    {LineErrorKind::input, "Input error while parsing line"},
    {LineErrorKind::expression, "Parsing expression failed: {}"},
    {LineErrorKind::conflicting, "Encountered conflicting conditions: {}"},
    {LineErrorKind::event_name_character, "Invalid character '{}' in event name"},
    {LineErrorKind::no_event, "No event has been specified"},
    {LineErrorKind::subheader, "Subheader without matching header"},
    {LineErrorKind::too_many_combinations, "Too many combinations of conditions in one event"},
    {LineErrorKind::section_too_long, "Section name longer than {} bytes"},
}};
static_assert(in_enum_order(kLineErrorTexts, &EnumText<LineErrorKind>::key),
              "LineError::message indexes the table by kind");

constexpr std::array<EnumText<MultilinearErrorKind>, kMultilinearErrorKindCount> kPathErrorTexts{{
    {MultilinearErrorKind::path_missing, "Path does not exist"},
    {MultilinearErrorKind::open_failed, "Failed to open multilinear definition file"},
    {MultilinearErrorKind::directory_unreadable, "Failed to read directory"},
    {MultilinearErrorKind::line, "Parsing error: Line {}: {}"},
    {MultilinearErrorKind::path_unreadable, "{}"},  // the system's text
}};
static_assert(in_enum_order(kPathErrorTexts, &EnumText<MultilinearErrorKind>::key),
              "MultilinearError::message indexes the table by kind");

// Reading state of one file: the headers open, the event being gathered and its paragraph.
class DescriptionReader {
 public:
  DescriptionReader(const std::string& path, const std::vector<std::string>& prefix,
                    MultilinearDescription& description)
      : path_(path), prefix_(prefix), description_(description) {}

  std::expected<void, MultilinearError> read(std::string_view text) {
    // Valid text, the usual case, is checked once rather than line by line.
    lines_checked_ = is_valid_utf8(text);
    std::size_t start = 0;
    for (std::size_t number = 0; start < text.size(); ++number) {
      const std::size_t end = text.find('\n', start);
      std::string_view line;
      if (end == std::string_view::npos) {
        // The last line keeps a '\r' without a line feed after it, as split_lines does.
        line = text.substr(start);
        start = text.size();
      } else {
        line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        start = end + 1;
      }
      TRY_VOID(read_line(line, number));
    }
    close_paragraph();
    return complete_event();
  }

 private:
  // `number` counts the first line as 0.
  std::expected<void, MultilinearError> read_line(std::string_view line, std::size_t number) {
    const auto fail = [&](LineErrorKind kind, std::string detail = {}) {
      return std::unexpected(MultilinearError{path_, MultilinearErrorKind::line, number,
                                              LineError{kind, std::move(detail)}});
    };
    if (!lines_checked_ && !is_valid_utf8(line)) return fail(LineErrorKind::input);
    if (number == 0) line = without_byte_order_mark(line);
    if (trim(line).empty()) {
      close_paragraph();
      return {};
    }
    const HeaderTest header = test_header_line(line, headers_.size());
    if (std::holds_alternative<HeaderTooDeep>(header)) return fail(LineErrorKind::subheader);
    if (const auto* opened = std::get_if<Header>(&header)) {
      if (auto bad = first_forbidden_character(opened->name)) {
        return fail(LineErrorKind::event_name_character, std::move(*bad));
      }
      close_paragraph();
      TRY_VOID(complete_event());
      open_header(headers_, *opened);
      // Every event below repeats the open headers in its name, so a long path would let a
      // small file fill the memory with copies of it.
      if (section_path_length(headers_) > kMaxSectionPath) {
        return fail(LineErrorKind::section_too_long, std::to_string(kMaxSectionPath));
      }
      last_header_line_ = number + 1;
      return {};
    }
    if (prefix_.empty() && headers_.empty()) return fail(LineErrorKind::no_event);
    if (auto added = conditions_.add_line(line, description_.aspects()); !added) {
      return fail(LineErrorKind::expression, added.error().message());
    }
    return {};
  }

  void close_paragraph() { conditions_.close_paragraph(); }

  // A header without condition lines defines no event; it only groups the headers below it.
  // Conflicts are found here, after the event's last line, so they name its header line
  // (counting from 1; 0 for an event before any header).
  std::expected<void, MultilinearError> complete_event() {
    if (conditions_.empty()) return {};
    std::vector<std::string> name;
    name.reserve(prefix_.size() + headers_.size());
    name.insert(name.end(), prefix_.begin(), prefix_.end());
    name.insert(name.end(), headers_.begin(), headers_.end());
    const auto fail = [&](LineErrorKind kind, std::string detail = {}) {
      return std::unexpected(MultilinearError{path_, MultilinearErrorKind::line, last_header_line_,
                                              LineError{kind, std::move(detail)}});
    };
    if (conditions_.too_many()) return fail(LineErrorKind::too_many_combinations);
    const EventId event = description_.add_event(std::move(name), conditions_.group_count());
    for (std::size_t g = 0; g < conditions_.group_count(); ++g) {
      if (auto added = description_.add_group(event, conditions_.group(g)); !added) {
        return fail(LineErrorKind::conflicting, added.error().message());
      }
    }
    conditions_.clear();
    return {};
  }

  const std::string& path_;
  const std::vector<std::string>& prefix_;
  MultilinearDescription& description_;
  HeaderStack headers_;
  EventConditions conditions_;  // of the event being gathered
  std::size_t last_header_line_ = 0;
  bool lines_checked_ = false;  // the whole text is valid UTF-8
};

std::unexpected<MultilinearError> path_error(const std::string& path, MultilinearErrorKind kind) {
  return std::unexpected(MultilinearError{path, kind});
}

std::expected<void, MultilinearError> walk(const std::string& path,
                                           std::vector<std::string>& prefix,
                                           MultilinearDescription& description,
                                           DirectoryWalkGuard& guard) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) {
    const int error = errno;
    if (error == ENOENT || error == ENOTDIR) {
      return path_error(path, MultilinearErrorKind::path_missing);
    }
    // A tree deeper than the system's path limit exists all the same: say why it is not read.
    return std::unexpected(MultilinearError{path, MultilinearErrorKind::path_unreadable, 0,
                                            LineError{LineErrorKind::input, {}},
                                            os_error_text(error)});
  }
  // Only a regular file is read: anything else that is not a directory fails below as one
  // that cannot be listed (and a pipe is never opened, which would wait for a writer).
  if (S_ISREG(info.st_mode)) {
    if (split_file_name(file_name(path)).extension != "mld") return {};
    const auto text = read_file(path);
    if (!text) {
      if (text.error().kind == FileErrorKind::open) {
        return path_error(path, MultilinearErrorKind::open_failed);
      }
      // The text never arrived, so no line can be blamed but the first.
      return std::unexpected(MultilinearError{path, MultilinearErrorKind::line, 0,
                                              LineError{LineErrorKind::input, {}}});
    }
    return parse_description(*text, path, prefix, description);
  }
  // A directory reached again (a link back up the tree, or a second link to it) is not read
  // again: the walk would otherwise never end, or take time exponential in the tree's depth.
  if (!guard.enter(path)) return {};
  const auto entries = list_directory(path);
  if (!entries) return path_error(path, MultilinearErrorKind::directory_unreadable);
  for (const DirEntry& entry : *entries) {
    const std::string_view stem = split_file_name(entry.name).stem;
    if (!is_valid_utf8(stem)) continue;
    prefix.emplace_back(stem);
    TRY_VOID(walk(entry.path, prefix, description, guard));
    prefix.pop_back();
  }
  return {};
}

}  // namespace

std::string LineError::message() const {
  return fmt::format(fmt::runtime(kLineErrorTexts[static_cast<std::size_t>(kind)].text), detail);
}

std::string MultilinearError::message() const {
  const std::string_view text = kPathErrorTexts[static_cast<std::size_t>(kind)].text;
  std::string cause;
  if (kind == MultilinearErrorKind::line) {
    cause = fmt::format(fmt::runtime(text), line, line_error.message());
  } else if (kind == MultilinearErrorKind::path_unreadable) {
    cause = fmt::format(fmt::runtime(text), system_text);
  } else {
    cause = text;
  }
  return fmt::format("Error parsing \"{}\": {}", path, cause);
}

std::expected<void, MultilinearError> parse_description(std::string_view text,
                                                        const std::string& path,
                                                        const std::vector<std::string>& prefix,
                                                        MultilinearDescription& description) {
  return DescriptionReader(path, prefix, description).read(text);
}

std::expected<void, MultilinearError> read_description(const std::string& path,
                                                       MultilinearDescription& description) {
  std::vector<std::string> prefix;
  DirectoryWalkGuard guard;
  return walk(path, prefix, description, guard);
}

}  // namespace quillon
