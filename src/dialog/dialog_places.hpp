// Where dialogs (and multilinear events) stand in the story's files. The loaded story carries
// only keys and names, so the tools that point an author at a dialog (the checker, quillon's
// --start-at) walk the files again with the loader's walk and note, for every section key, the
// file and the line of its header.
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dialog/dialog_script.hpp"
#include "scene/settings_registry.hpp"

namespace quillon {

struct DialogPlace {
  std::string file;
  std::size_t line = 1;  // the header's line; 1 for the text before the first header
};

// Every place of every key under the story path, in walk order (a key written twice has two).
using DialogPlaces = std::map<DialogKey, std::vector<DialogPlace>>;

// Walks `story_path` with the dialog loader's walk (directories sorted by name, files with the
// extension `extension`) with `components` as the key names before each file's own. The
// multilinear description follows the same walk and header rule, so its event names are found
// with the extension mld.
void collect_dialog_places(const std::string& story_path, const DialogKey& components,
                           DialogPlaces& places, std::string_view extension = "pk");

// The place of the n-th dialog of a key (0-based) in walk order; an occurrence past the last
// gives the last.
std::optional<DialogPlace> place_of(const DialogPlaces& places, const DialogKey& key,
                                    std::size_t occurrence);

// The keys of the dialogs under `path` as the loader finds them, in walk order. The walk is made
// on a copy of the registry and its warnings are dropped: loading the story printed them.
std::vector<DialogKey> dialog_keys(const std::string& path, const SettingsRegistry& registry);

// "a#b#c": the key as a names-file line would write it.
std::string key_text(const DialogKey& key);

}  // namespace quillon
