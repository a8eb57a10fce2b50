// The reading history: the blocks on the reader's way to the block shown, oldest first, as
// going back one block at a time would show them again. It grows as the reader goes forward
// (a skip passes the blocks it jumps over in full), shrinks as the reader goes back, and is
// saved beside each save slot in a file of its own; this file owns the entries and their bytes.
//
//   visit of A        visit of B           a visit is one dialog from block 0 on; every visit
//   (A,0) (A,1) (A,2) (B,0) (B,1)          but the latest runs to its dialog's last block
//                                ^ the block shown
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dialog/dialog_script.hpp"
#include "story/story_engine.hpp"

namespace quillon {

struct HistoryEntry {
  EventId event = 0;
  std::uint64_t block = 0;
  friend bool operator==(const HistoryEntry&, const HistoryEntry&) = default;
};

class ReadingHistory {
 public:
  // The oldest entries give way to new ones past this many.
  static constexpr std::size_t kMaxEntries = 1000;

  const std::deque<HistoryEntry>& entries() const { return entries_; }
  std::size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  std::optional<HistoryEntry> latest() const;

  void clear() { entries_.clear(); }
  // A block reached going forward.
  void push(HistoryEntry entry);
  // Blocks `from` to `count` - 1 of the event's dialog, passed by a skip.
  void push_blocks(EventId event, std::size_t from, std::size_t count);
  // Back one block within the latest visit.
  void pop();
  // Back out of the latest visit: its entries down to and including its block 0 (all of them
  // when the oldest visit has lost its start to the limit).
  void pop_visit();
  // A step back arrived at the end of `event`'s dialog (`block_count` blocks). When the latest
  // visit is not that dialog's last block (the reader went back another way than they came),
  // that visit gives way to the whole dialog, so the history stays the way back from here.
  void arrive_at_end(EventId event, std::size_t block_count);
  // Replaces the entries by `loaded`, keeping the newest kMaxEntries.
  void assign(const std::vector<HistoryEntry>& loaded);

 private:
  std::deque<HistoryEntry> entries_;
};

// The error text of history bytes that are not a history of the story.
inline constexpr std::string_view kInvalidHistoryText = "Invalid history";

// The bytes of a history file: the entry count (4 bytes), then per entry its event and block
// (8 bytes each), little-endian, oldest first.
std::string history_bytes(const ReadingHistory& history);
// The entries of history file bytes: kShortReadText when they end early, kInvalidHistoryText
// for more than kMaxEntries entries or bytes after the last one.
std::expected<std::vector<HistoryEntry>, ReadError> parse_history(std::string_view bytes);
// Whether loaded entries can be the way to a block of these dialogs: every entry names a block
// of a dialog with blocks, each follows the one before it in its dialog, and a visit starts at
// block 0 only after the one before it reached its dialog's last block (the oldest visit may
// start anywhere, the limit having taken its start). kInvalidHistoryText when not.
std::expected<void, ReadError> check_history(const std::vector<HistoryEntry>& entries,
                                             const EventDialogs& dialogs);

}  // namespace quillon
