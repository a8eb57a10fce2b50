// Loading dialog files (extension pk): the walk over a story file or directory tree (entries
// sorted by name, so every machine finds the same dialogs in the same order), one file, and the
// pure parser of a file's text. Parameter lines resolve against the scene's SettingsRegistry.
#pragma once

#include <expected>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dialog/dialog_script.hpp"
#include "scene/setting_parse.hpp"
#include "scene/settings_registry.hpp"
#include "util/diagnostics.hpp"

namespace quillon {

enum class DialogErrorKind {
  colon_parameter_value,     // "Colon parameters are not allowed to have a value supplied"
  open_failed,               // "Error while opening story file {}: {}"
  read_failed,               // "Error while reading story file {}: {}"
  subheader_without_header,  // "Subheader found without a matching header"
  invalid_format,            // "Invalid dialog format" (odd indentation before "-")
  invalid_indentation,       // "Invalid indentation level"
  default_parameter_value,   // "Default parameters cannot have a value supplied"
  duplicate_change,          // "Duplicate definition of change: {}"
  setting_value,             // a malformed value: the SceneValueError's own message
  section_too_long,          // "Section name longer than {} bytes" (kMaxSectionPath)
  parameter_too_long,        // "Parameter name longer than {} bytes" (kMaxSectionPath)
};
inline constexpr std::size_t kDialogErrorKindCount = 11;

struct [[nodiscard]] DialogError {
  DialogErrorKind kind;
  std::string path;    // open_failed, read_failed: the file
  std::string detail;  // open_failed, read_failed: the system's text; duplicate_change: the name
  std::optional<SceneValueError> value_error;  // setting_value
  // Where the parse stopped, for the checker: the file's 1-based line (0 when no line is at
  // fault, as when the file cannot be read). `path` then names the file whatever the kind,
  // once the error has come through load_dialog_file. Neither is part of the message.
  std::size_t line = 0;

  std::string message() const;
  // A malformed setting value is fatal for the program with its own message rather than a
  // loading error; callers that prefix loading errors can tell it apart here.
  bool is_setting_value_error() const { return kind == DialogErrorKind::setting_value; }
  friend bool operator==(const DialogError&, const DialogError&) = default;
};

struct KeyedDialog {
  DialogKey key;
  DialogScript script;
};

// Parses the text of one dialog file. `components` are the key names before the headers (the
// directories and the file stem); `path` only names the file in the error for a line that is not
// UTF-8. Dialogs come out in file order; sections without blocks are dropped. Unknown setting
// names report "Setting not available: {}" and are skipped.
[[nodiscard]] std::expected<std::vector<KeyedDialog>, DialogError> parse_dialog(
    std::string_view text, const DialogKey& components, SettingsRegistry& registry,
    Diagnostics& diagnostics, std::string_view path = {});

// Appends the next piece of a file's text to the buffer: true while more may follow, false
// once the text has ended; or the error that ends the reading.
using ReadMore = std::function<std::expected<bool, DialogError>(std::string&)>;

// The same as parse_dialog over the text that `read_more` hands over piece by piece (a piece
// may end anywhere, even inside a character), holding only the line being parsed and the
// dialog being built: a story's text need never be in memory whole.
[[nodiscard]] std::expected<std::vector<KeyedDialog>, DialogError> parse_dialog_pieces(
    const ReadMore& read_more, const DialogKey& components, SettingsRegistry& registry,
    Diagnostics& diagnostics, std::string_view path);

// Reads and parses one dialog file, whatever its extension, a piece at a time.
[[nodiscard]] std::expected<std::vector<KeyedDialog>, DialogError> load_dialog_file(
    const std::string& path, const DialogKey& components, SettingsRegistry& registry,
    Diagnostics& diagnostics);

// One step of a story path's walk, in walk order: a file to read, a directory whose entries
// could not be read (a warning), or a path that could not be looked at, which ends the walk
// there.
struct WalkItem {
  std::string path;
  DialogKey components;  // for a file: the key names before its own headers
  bool unreadable_directory = false;
  std::optional<DialogError> error;
};

// The walk of a story path without the reading: a directory is walked depth first with its
// entries sorted by name, each entry's file stem appended to the components; a file with the
// extension `extension` is a step; any other file adds nothing. A directory reached again is
// not walked again. The multilinear description's files (mld) are found by the same walk.
std::vector<WalkItem> walk_story_path(const std::string& path, const DialogKey& components,
                                      std::string_view extension = "pk");

// Walks a story path (walk_story_path) and parses every dialog file on the way. Every dialog
// found, in order of discovery.
[[nodiscard]] std::expected<std::vector<KeyedDialog>, DialogError> walk_dialogs(
    const std::string& path, const DialogKey& components, SettingsRegistry& registry,
    Diagnostics& diagnostics);

// The walk from an empty component list, as an ordered list without keys (plain and ordered
// stories) ...
[[nodiscard]] std::expected<std::vector<DialogScript>, DialogError> load_dialog_list(
    const std::string& path, SettingsRegistry& registry, Diagnostics& diagnostics);

using DialogMap = std::map<DialogKey, DialogScript>;

// ... or as a map by key, where a later dialog with an equal key replaces the earlier one
// (Petri net and multilinear stories).
[[nodiscard]] std::expected<DialogMap, DialogError> load_dialog_map(const std::string& path,
                                                                    SettingsRegistry& registry,
                                                                    Diagnostics& diagnostics);

}  // namespace quillon
