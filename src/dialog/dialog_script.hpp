// The in-memory form of one dialog: blocks of speaker lines with the scene changes attached
// before each line and after each block, and the dialog's values of every changed setting in
// file order. Dialogs are read-only once loaded.
//
// A story holds millions of lines, so the form is compact: the keys a file changes are stored
// once, in a table its dialogs share, and named by a small KeyId in change sets; the texts of
// all lines and speakers, the lines themselves, the keys of all change sets and the values of
// all changes live in storage that the dialogs of a file share and view into. Copies of a
// dialog share that storage (what a dialog views never changes once loaded).
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "scene/setting_key.hpp"

namespace quillon {

// Identifies a dialog: directory names below the story directory, the file stem, then the
// names of the enclosing headers, outermost first.
using DialogKey = std::vector<std::string>;

// A key changed in a dialog: the index of its entry in DialogScript::changes.
enum class KeyId : std::uint32_t {};

// The keys changed in one gap between lines, each at most once, in file order.
using ChangeSet = std::span<const KeyId>;

struct DialogLine {
  std::string_view text;  // White_Space trimmed; formatting markup kept as written
  ChangeSet changes;      // applied when this line starts
  friend bool operator==(const DialogLine& a, const DialogLine& b) {
    return a.text == b.text && std::ranges::equal(a.changes, b.changes);
  }
};

struct DialogBlock {
  std::string_view name;  // the speaker as written; empty for narration
  std::span<const DialogLine> lines;
  ChangeSet trailing_changes;  // applied once the last line is fully shown
  friend bool operator==(const DialogBlock& a, const DialogBlock& b) {
    return a.name == b.name && std::ranges::equal(a.lines, b.lines) &&
           std::ranges::equal(a.trailing_changes, b.trailing_changes);
  }
};

// A change's value as a dialog stores it, in 16 bytes where a SettingData takes 48: the
// alternative, its bits, and for text a view into the dialog's storage. Empty: the change
// removes the key's dialog-level value.
class StoredValue {
 public:
  StoredValue() = default;
  // `text` is where the string alternative's text is kept for the life of the value (the
  // dialog's storage); it is not read for the other alternatives.
  static StoredValue of(const std::optional<SettingData>& value, const char* text);
  std::optional<SettingData> value() const;
  // For a text value: its size, and moving where the text is kept (the value then reads
  // `size` bytes there). The parser keeps values before their dialog's storage exists.
  bool holds_text() const { return alternative_ == kText; }
  std::uint32_t text_size() const { return size_; }
  void set_text(const char* text);
  friend bool operator==(const StoredValue& a, const StoredValue& b) {
    return a.value() == b.value();
  }

 private:
  static constexpr std::uint8_t kNone = 0xff;
  // The index of the text alternative (the last one).
  static constexpr std::uint8_t kText = std::variant_size_v<SettingData> - 1;
  std::uint8_t alternative_ = kNone;  // the SettingData index, or kNone
  bool present_ = false;              // for the optional index alternatives
  std::uint32_t size_ = 0;            // text bytes
  std::uint64_t bits_ = 0;            // the number, colour, position, index, or text pointer
};

// Every value a dialog gives one key, in file order: the n-th change of the key while playing
// is element n - 1.
struct KeyChanges {
  const SettingKey* key;  // in the key table of the dialog's file, which the storage keeps
  std::span<const StoredValue> values;
  std::optional<SettingData> value(std::size_t n) const { return values[n].value(); }
  SettingChange change(std::size_t n) const { return SettingChange{*key, value(n)}; }
  friend bool operator==(const KeyChanges& a, const KeyChanges& b) {
    return *a.key == *b.key && std::ranges::equal(a.values, b.values);
  }
};

// What the views of a dialog built by hand may point into (a loaded dialog's point into the
// storage of its file). The values are grouped by key, each key's in file order.
struct DialogStorage {
  std::vector<DialogLine> lines;
  std::string texts;  // line texts, then text values
  std::vector<KeyId> change_keys;
  std::vector<StoredValue> values;
  // Every key the dialog's file changes, each once: the dialogs of a file share it.
  std::shared_ptr<const std::deque<SettingKey>> keys;
};

struct DialogScript {
  std::vector<DialogBlock> blocks;
  // By KeyId, in order of first change. Every KeyId of every ChangeSet above has an entry.
  std::vector<KeyChanges> changes;
  // Owns what the blocks' lines, the lines' texts and change sets and the keys' values view:
  // the storage of the dialog's file, or a DialogStorage for a dialog built by hand (none for a
  // dialog built of views into longer-lived data).
  std::shared_ptr<const void> storage;

  const SettingKey& key(KeyId id) const { return *changes[static_cast<std::size_t>(id)].key; }
  const KeyChanges& changes_of(KeyId id) const { return changes[static_cast<std::size_t>(id)]; }
  // The entry of a key, or null when the dialog never changes it (a scan: for tools and tests).
  const KeyChanges* find(const SettingKey& key) const {
    for (const KeyChanges& entry : changes) {
      if (*entry.key == key) return &entry;
    }
    return nullptr;
  }

  friend bool operator==(const DialogScript& a, const DialogScript& b) {
    return a.blocks == b.blocks && a.changes == b.changes;
  }
};

}  // namespace quillon
