// The in-memory form of one dialog: blocks of speaker lines with the scene changes attached
// before each line and after each block, and the dialog's values of every changed setting in
// file order. Dialogs are read-only once loaded.
#pragma once

#include <algorithm>
#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "scene/setting_key.hpp"

namespace quillon {

// Identifies a dialog: directory names below the story directory, the file stem, then the
// names of the enclosing headers, outermost first.
using DialogKey = std::vector<std::string>;

// The keys changed in one gap between lines, each at most once, in file order.
using ChangeSet = std::vector<SettingKey>;

inline bool contains(const ChangeSet& set, const SettingKey& key) {
  return std::find(set.begin(), set.end(), key) != set.end();
}

struct DialogLine {
  std::string text;   // White_Space trimmed; formatting markup kept as written
  ChangeSet changes;  // applied when this line starts
  friend bool operator==(const DialogLine&, const DialogLine&) = default;
};

struct DialogBlock {
  std::string name;  // the speaker as written; empty for narration
  std::vector<DialogLine> lines;
  ChangeSet trailing_changes;  // applied once the last line is fully shown
  friend bool operator==(const DialogBlock&, const DialogBlock&) = default;
};

struct DialogScript {
  std::vector<DialogBlock> blocks;
  // Per key, every value the dialog gives it, in file order: the n-th change of a key while
  // playing is element n - 1. Every key of every ChangeSet above has a list here.
  std::map<SettingKey, std::vector<SettingChange>> changes;
  friend bool operator==(const DialogScript&, const DialogScript&) = default;
};

}  // namespace quillon
