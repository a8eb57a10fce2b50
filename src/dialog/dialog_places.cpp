#include "dialog/dialog_places.hpp"

#include <algorithm>
#include <variant>

#include "config/header_line.hpp"
#include "dialog/dialog_loader.hpp"
#include "util/files.hpp"
#include "util/unicode.hpp"

namespace quillon {
namespace {

void collect_file(const std::string& path, const DialogKey& components, DialogPlaces& places) {
  const auto text = read_file(path);
  if (!text) return;
  places[components].push_back({path, 1});
  HeaderStack headers;
  const std::vector<std::string_view> lines = split_lines(*text);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const HeaderTest test = test_header_line(lines[i], headers.size());
    // The loader refuses a file that skips a header level, so such a file never loaded.
    if (std::holds_alternative<HeaderTooDeep>(test)) return;
    const auto* header = std::get_if<Header>(&test);
    if (header == nullptr) continue;
    open_header(headers, *header);
    DialogKey key = components;
    key.insert(key.end(), headers.begin(), headers.end());
    places[std::move(key)].push_back({path, i + 1});
  }
}

}  // namespace

void collect_dialog_places(const std::string& story_path, const DialogKey& components,
                           DialogPlaces& places, std::string_view extension) {
  // The loader's own walk: the same files in the same order with the same key names. A story
  // that loaded met no path that ends the walk.
  for (const WalkItem& item : walk_story_path(story_path, components, extension)) {
    if (!item.unreadable_directory && !item.error) collect_file(item.path, item.components, places);
  }
}

std::optional<DialogPlace> place_of(const DialogPlaces& places, const DialogKey& key,
                                    std::size_t occurrence) {
  const auto found = places.find(key);
  if (found == places.end() || found->second.empty()) return std::nullopt;
  return found->second[std::min(occurrence, found->second.size() - 1)];
}

std::vector<DialogKey> dialog_keys(const std::string& path, const SettingsRegistry& registry) {
  SettingsRegistry copy = registry;
  CollectedDiagnostics ignored;
  auto found = walk_dialogs(path, {}, copy, ignored);
  std::vector<DialogKey> keys;
  if (!found) return keys;  // cannot happen for a story that loaded: the same walk loaded it
  for (KeyedDialog& dialog : *found) keys.push_back(std::move(dialog.key));
  return keys;
}

std::string key_text(const DialogKey& key) {
  std::string out;
  for (std::size_t i = 0; i < key.size(); ++i) {
    if (i != 0) out += '#';
    out += key[i];
  }
  return out;
}

}  // namespace quillon
