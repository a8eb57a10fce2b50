// Slips in the dialog files that load without a word but do not mean what they look like: a
// parameter line indented with a tab (dialog text to the loader), a speaker the configuration
// does not know, a text line whose colon starts a new block. The files are read again line by
// line, with the loader's header rule, so each finding has its line.
#include <fmt/core.h>

#include <algorithm>
#include <set>
#include <variant>

#include "check/story_facts.hpp"
#include "check/suggest.hpp"
#include "config/header_line.hpp"
#include "dialog/dialog_loader.hpp"
#include "util/files.hpp"
#include "util/unicode.hpp"

namespace quillon::check {
namespace {

// The most character names a finding lists when none is near the misspelt one.
constexpr std::size_t kListedCharacters = 12;

// The characters the configuration names: Character:<name>:... keys.
std::vector<std::string> configured_characters(const LaunchRecord& launch) {
  std::vector<std::string> names;
  std::set<std::string, std::less<>> seen;
  for (const auto& [key, value] : launch.config) {
    std::string_view rest = key;
    if (!rest.starts_with("Character:")) continue;
    rest.remove_prefix(10);
    const std::size_t colon = rest.find(':');
    if (colon == std::string_view::npos) continue;
    const std::string_view name = rest.substr(0, colon);
    if (seen.emplace(name).second) names.emplace_back(name);
  }
  return names;
}

// Whether the text before a line's first colon reads as the start of a sentence rather than a
// speaker's name: it holds a digit or sentence punctuation, it is longer than names are, or the
// colon sits inside a word ("10:30", "http://").
bool reads_as_text(std::string_view name, std::string_view after_colon, bool follows_text) {
  if (name.empty()) return false;  // ": text" is narration, as the author wrote it
  if (std::ranges::any_of(name, [](char c) {
        return (c >= '0' && c <= '9') ||
               std::string_view(".,!?;\"()[]").find(c) != std::string_view::npos;
      })) {
    return true;
  }
  if (!after_colon.empty() && !is_white_space(decode_utf8(after_colon, 0).first) && follows_text) {
    return true;
  }
  std::size_t words = 0;
  for (std::string_view rest = name; !rest.empty();) {
    const WhiteSplit split = split_at_white_space(trim_start(rest));
    if (!split.head.empty()) ++words;
    rest = split.rest;
  }
  return words > 3 || (words == 3 && follows_text);
}

struct FileSlips {
  const std::vector<std::string>& characters;
  SettingsRegistry& registry;
  std::vector<Finding>& findings;

  void check_file(const std::string& path) {
    const auto text = read_file(path);
    if (!text) return;
    HeaderStack headers;
    bool follows_text = false;  // the line before is a text line of an open block
    const std::vector<std::string_view> lines = split_lines(*text);
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const std::string_view raw = lines[i];
      const std::size_t line = i + 1;
      if (!is_valid_utf8(raw)) return;  // the loader stops here too
      if (raw.starts_with('#')) {
        const HeaderTest test = test_header_line(raw, headers.size());
        if (std::holds_alternative<HeaderTooDeep>(test)) return;
        if (const auto* header = std::get_if<Header>(&test)) {
          open_header(headers, *header);
          follows_text = false;
          continue;
        }
      }
      if (trim(raw).empty()) {
        follows_text = false;
        continue;
      }
      const std::size_t indent = raw.find_first_not_of(" \t");
      const std::string_view leading = raw.substr(0, indent);
      if (raw[indent] == '-') {
        if (leading.find('\t') == std::string_view::npos) continue;  // a parameter line
        tab_indented(path, line, raw.substr(indent + 1));
        follows_text = true;
        continue;
      }
      if (indent == 0) {
        if (const std::size_t colon = raw.find(':'); colon != std::string_view::npos) {
          speaker_line(path, line, trim(raw.substr(0, colon)), raw.substr(colon + 1), follows_text);
        }
      }
      follows_text = true;
    }
  }

  void tab_indented(const std::string& path, std::size_t line, std::string_view after_dash) {
    std::string_view name = trim(after_dash);
    name = name.substr(0, std::min(name.find(' '), name.size()));
    const bool group = name.ends_with(':');
    if (name.ends_with('!') || group) name.remove_suffix(1);
    // A name of a setting (or a group) shows what was meant: then the line is surely a slip.
    const bool setting = group || resolve_name(name, registry).has_value();
    std::string message =
        "this line is indented with a tab, so it is dialog text, not a parameter line: indent "
        "parameter lines with spaces, two for each level";
    Finding finding =
        setting ? make_problem(FindingKind::tab_indentation, std::move(message), path, line)
                : make_warning(FindingKind::tab_indentation, std::move(message), path, line);
    findings.push_back(std::move(finding));
  }

  void speaker_line(const std::string& path, std::size_t line, std::string_view name,
                    std::string_view after_colon, bool follows_text) {
    const bool known = std::ranges::find(characters, name) != characters.end();
    if (known) return;
    if (reads_as_text(name, after_colon, follows_text)) {
      findings.push_back(make_warning(
          FindingKind::colon_starts_block,
          fmt::format("this line has no indentation and holds a colon, so it starts a new block "
                      "spoken by '{}': indent it with a space to keep it as text",
                      name),
          path, line));
      return;
    }
    if (characters.empty() || name.empty()) return;
    Finding finding = make_warning(
        FindingKind::unknown_speaker,
        fmt::format("speaker '{}' is not a character of the configuration", name), path, line);
    if (auto nearest = nearest_name(name, characters)) {
      finding.suggestion = std::move(*nearest);
    } else {
      std::string listed;
      for (std::size_t c = 0; c < std::min(characters.size(), kListedCharacters); ++c) {
        listed += fmt::format("{}'{}'", c == 0 ? "" : ", ", characters[c]);
      }
      if (characters.size() > kListedCharacters) {
        listed += fmt::format(" and {} more", characters.size() - kListedCharacters);
      }
      finding.message += fmt::format(" (characters: {})", listed);
    }
    findings.push_back(std::move(finding));
  }
};

}  // namespace

std::vector<Finding> author_slips(const LaunchRecord& launch, const StartedStory& story) {
  std::vector<Finding> findings;
  const std::vector<std::string> characters = configured_characters(launch);
  SettingsRegistry registry = story.registry;  // resolving names may add to it
  FileSlips slips{characters, registry, findings};
  for (const WalkItem& item : walk_story_path(story.settings.story_path, {})) {
    if (!item.unreadable_directory && !item.error) slips.check_file(item.path);
  }
  return findings;
}

}  // namespace quillon::check
