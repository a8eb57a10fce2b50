/*
 * Walks the story path and notes, for each dialog key, the files and lines that define it.
 * Directory and file stems make up the first components of a key, and the headers inside a file
 * add the rest. A key can gather several places, in the order the walk meets them.
 */
#include "check/dialog_places.hpp"

#include "util/files.hpp"
#include "util/paths.hpp"
#include "util/unicode.hpp"

namespace quillon::check {
namespace {

void collect_file(const std::string& path, const DialogKey& components, DialogPlaces& places) {
  const auto text = read_file(path);
  if (!text) return;
  places[components].push_back({path, 1});
  std::vector<std::string> headers;
  const std::vector<std::string_view> lines = split_lines(*text);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string_view line = lines[i];
    if (line.empty() || line.front() != '#') continue;
    std::size_t level = 0;
    while (level < line.size() && line[level] == '#') ++level;
    // The loader refuses a file that skips a header level, so such a file never loaded.
    if (level - 1 > headers.size()) return;
    // Drops headers at this level and deeper before adding the new one: after "# A" and "## B", a
    // line "# C" resizes to 0 and gives the key part C, while "## D" keeps A and gives A, D.
    headers.resize(level - 1);
    headers.emplace_back(trim(line.substr(level)));
    DialogKey key = components;
    key.insert(key.end(), headers.begin(), headers.end());
    places[std::move(key)].push_back({path, i + 1});
  }
}

void walk(const std::string& path, const DialogKey& components, DialogPlaces& places,
          std::string_view extension, DirectoryWalkGuard& guard) {
  // As the loader's walk: a directory reached again is not read again.
  if (!guard.enter(path)) return;
  auto listing = list_directory(path);
  if (!listing) {
    // Any other listing error is taken to mean that the path is a file, not a directory.
    if (listing.error().kind == FileErrorKind::read) return;
    if (split_file_name(file_name(path)).extension == extension) {
      collect_file(path, components, places);
    }
    return;
  }
  for (const DirEntry& entry : *listing) {
    const std::string_view stem = split_file_name(entry.name).stem;
    if (stem.empty() || !is_valid_utf8(stem)) continue;
    DialogKey nested = components;
    nested.emplace_back(stem);
    walk(entry.path, nested, places, extension, guard);
  }
}

}  // namespace

void collect_dialog_places(const std::string& story_path, const DialogKey& components,
                           DialogPlaces& places, std::string_view extension) {
  DirectoryWalkGuard guard;
  walk(story_path, components, places, extension, guard);
}

// The components A and B give "A#B"; an empty key gives an empty text.
std::string key_text(const DialogKey& key) {
  std::string out;
  for (std::size_t i = 0; i < key.size(); ++i) {
    if (i != 0) out += '#';
    out += key[i];
  }
  return out;
}

}  // namespace quillon::check
