/*
 * Keeps a bounded queue of the blocks read, newest at the back, and converts it to bytes and back.
 * Going forward appends at the back and going back removes from there, so the entries stay in
 * reading order. For loaded bytes, parse_history checks only their form, and check_history then
 * needs the story's dialogs to judge the entries. assign makes neither check, so its input should
 * have passed both.
 */
#include "player/state/reading_history.hpp"

#include <algorithm>

#include "util/try.hpp"

namespace quillon {

std::optional<HistoryEntry> ReadingHistory::latest() const {
  if (entries_.empty()) return std::nullopt;
  return entries_.back();
}

void ReadingHistory::push(HistoryEntry entry) {
  // Testing for equality is enough because push and assign, the two places that add entries, both
  // keep the size within the limit.
  if (entries_.size() == kMaxEntries) entries_.pop_front();
  entries_.push_back(entry);
}

void ReadingHistory::push_blocks(EventId event, std::size_t from, std::size_t count) {
  for (std::size_t block = from; block < count; ++block) push({event, block});
}

void ReadingHistory::pop() {
  if (!entries_.empty()) entries_.pop_back();
}

void ReadingHistory::pop_visit() {
  while (!entries_.empty()) {
    // Read before pop_back, which destroys the entry. From (A,1) (B,0) (B,1) the loop removes both
    // entries of B and leaves (A,1).
    const bool start = entries_.back().block == 0;
    entries_.pop_back();
    if (start) return;
  }
}

void ReadingHistory::arrive_at_end(EventId event, std::size_t block_count) {
  // Returning here also keeps block_count - 1 from wrapping round below.
  if (block_count == 0) return;
  // An empty history does not equal the entry, so it goes on to receive the whole dialog. With
  // (A,0) (C,0) and an arrival at the end of B, which has two blocks, the result is (A,0) (B,0)
  // (B,1).
  if (latest() == HistoryEntry{event, block_count - 1}) return;
  pop_visit();
  push_blocks(event, 0, block_count);
}

void ReadingHistory::assign(const std::vector<HistoryEntry>& loaded) {
  const std::size_t keep = std::min(loaded.size(), kMaxEntries);
  // Counted back from the end: of 1200 loaded entries the first 200 are dropped.
  entries_.assign(loaded.end() - static_cast<std::ptrdiff_t>(keep), loaded.end());
}

std::string history_bytes(const ReadingHistory& history) {
  BufferSink sink;
  // A buffer never fails to take bytes.
  (void)write_u32(sink, static_cast<std::uint32_t>(history.size()));
  for (const HistoryEntry& entry : history.entries()) {
    (void)write_u64(sink, entry.event);
    (void)write_u64(sink, entry.block);
  }
  return std::move(sink.bytes);
}

std::expected<std::vector<HistoryEntry>, ReadError> parse_history(std::string_view bytes) {
  ByteSource source(bytes);
  const std::uint32_t count = TRY(source.read_u32());
  // Tested before reserve, so a damaged count cannot ask for memory for billions of entries.
  if (count > ReadingHistory::kMaxEntries) {
    return std::unexpected(ReadError{std::string(kInvalidHistoryText)});
  }
  std::vector<HistoryEntry> entries;
  entries.reserve(count);
  for (std::uint32_t i = 0; i < count; ++i) {
    HistoryEntry entry;
    entry.event = TRY(source.read_u64());
    entry.block = TRY(source.read_u64());
    entries.push_back(entry);
  }
  // Nothing follows a history: more bytes mean the file is not one.
  if (!source.rest().empty()) return std::unexpected(ReadError{std::string(kInvalidHistoryText)});
  return entries;
}

std::expected<void, ReadError> check_history(const std::vector<HistoryEntry>& entries,
                                             const EventDialogs& dialogs) {
  const auto invalid = [] { return std::unexpected(ReadError{std::string(kInvalidHistoryText)}); };
  const auto block_count = [&](EventId event) -> std::size_t {
    const auto found = dialogs.find(event);
    return found == dialogs.end() ? 0 : found->second.blocks.size();
  };
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const HistoryEntry& entry = entries[i];
    // An event without a dialog counts as having 0 blocks, so any block number fails here.
    if (entry.block >= block_count(entry.event)) return invalid();
    if (i == 0) continue;
    const HistoryEntry& before = entries[i - 1];
    // If A has three blocks, (A,2) (B,0) passes and (A,1) (B,0) does not. The subtraction is
    // reached only for a block above 0, so it cannot wrap.
    const bool follows = entry.block == 0 ? before.block + 1 == block_count(before.event)
                                          : before == HistoryEntry{entry.event, entry.block - 1};
    if (!follows) return invalid();
  }
  return {};
}

}  // namespace quillon
