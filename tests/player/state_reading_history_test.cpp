// The reading history on its own: how its entries grow and shrink, its limit, its bytes and
// the checks a loaded history must pass, and its file beside a slot.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "player/state/history_file.hpp"
#include "player/state/reading_history.hpp"
#include "support/little_endian.hpp"
#include "support/temp_dir.hpp"

namespace quillon {
namespace {

using test_support::le32;
using test_support::le64;

std::vector<HistoryEntry> entries_of(const ReadingHistory& history) {
  return {history.entries().begin(), history.entries().end()};
}

// Dialogs of events 1 (three blocks), 2 (one block) and 3 (two blocks).
EventDialogs three_dialogs() {
  EventDialogs dialogs;
  for (const auto& [event, blocks] : {std::pair{1, 3}, std::pair{2, 1}, std::pair{3, 2}}) {
    DialogScript script;
    script.blocks.resize(static_cast<std::size_t>(blocks));
    dialogs.emplace(event, std::move(script));
  }
  return dialogs;
}

TEST(ReadingHistory, VisitsGrowAndShrinkAsTheReaderGoes) {
  ReadingHistory history;
  history.push({1, 0});
  history.push({1, 1});
  history.push_blocks(1, 2, 3);  // a skip passes the rest of dialog 1
  history.push({3, 0});
  history.push({3, 1});
  EXPECT_EQ(entries_of(history),
            (std::vector<HistoryEntry>{{1, 0}, {1, 1}, {1, 2}, {3, 0}, {3, 1}}));
  history.pop();
  history.pop_visit();  // out of dialog 3
  EXPECT_EQ(history.latest(), (HistoryEntry{1, 2}));
  // Back at the end of the dialog the history came from: nothing changes.
  history.arrive_at_end(1, 3);
  EXPECT_EQ(history.size(), 3u);
  // Back at the end of another one: it takes the place of the latest visit, whole.
  history.arrive_at_end(3, 2);
  EXPECT_EQ(entries_of(history), (std::vector<HistoryEntry>{{3, 0}, {3, 1}}));
  history.pop_visit();
  EXPECT_TRUE(history.empty());
  history.pop();
  history.pop_visit();  // nothing to take back: nothing happens
  EXPECT_TRUE(history.empty());
}

TEST(ReadingHistory, KeepsTheLatestThousandBlocks) {
  ReadingHistory history;
  history.push_blocks(7, 0, ReadingHistory::kMaxEntries + 5);
  ASSERT_EQ(history.size(), ReadingHistory::kMaxEntries);
  EXPECT_EQ(history.entries().front(), (HistoryEntry{7, 5}));
  EXPECT_EQ(history.latest(), (HistoryEntry{7, ReadingHistory::kMaxEntries + 4}));
  // The oldest visit has lost its start: going back out of it empties the history.
  history.pop_visit();
  EXPECT_TRUE(history.empty());

  std::vector<HistoryEntry> loaded;
  for (std::uint64_t block = 0; block < ReadingHistory::kMaxEntries + 2; ++block) {
    loaded.push_back({7, block});
  }
  history.assign(loaded);
  EXPECT_EQ(history.size(), ReadingHistory::kMaxEntries);
  EXPECT_EQ(history.entries().front(), (HistoryEntry{7, 2}));
}

TEST(ReadingHistory, BytesAreTheCountThenEventAndBlockOfEachEntry) {
  ReadingHistory history;
  history.push({1, 0});
  history.push({1ull << 40, 2});
  const std::string bytes = history_bytes(history);
  EXPECT_EQ(bytes, le32(2) + le64(1) + le64(0) + le64(1ull << 40) + le64(2));
  EXPECT_EQ(parse_history(bytes), (std::vector<HistoryEntry>{{1, 0}, {1ull << 40, 2}}));
  EXPECT_EQ(parse_history(le32(0)), std::vector<HistoryEntry>{});
}

TEST(ReadingHistory, BytesThatAreNoHistoryAreRefused) {
  const struct {
    std::string bytes;
    std::string_view error;
  } cases[] = {
      {"", kShortReadText},
      {le32(2) + le64(1) + le64(0) + le64(1), kShortReadText},
      {le32(1) + le64(1) + le64(0) + "x", kInvalidHistoryText},
      {le32(1001), kInvalidHistoryText},
  };
  for (const auto& c : cases) {
    const auto parsed = parse_history(c.bytes);
    ASSERT_FALSE(parsed) << c.bytes.size();
    EXPECT_EQ(parsed.error().text, c.error);
  }
}

TEST(ReadingHistory, ALoadedHistoryMustBeAWayThroughTheDialogs) {
  const EventDialogs dialogs = three_dialogs();
  const std::vector<std::vector<HistoryEntry>> valid = {
      {},
      {{1, 0}, {1, 1}, {1, 2}, {2, 0}, {3, 0}},
      {{1, 2}, {3, 0}, {3, 1}},  // the oldest visit may have lost its start
      {{2, 0}, {2, 0}, {1, 0}},  // a dialog read again
  };
  for (const auto& entries : valid) EXPECT_TRUE(check_history(entries, dialogs)) << entries.size();
  const std::vector<std::vector<HistoryEntry>> invalid = {
      {{4, 0}},                  // no such dialog
      {{1, 3}},                  // no such block
      {{1, 0}, {1, 2}},          // a block passed over
      {{1, 0}, {3, 1}},          // another dialog's block
      {{1, 0}, {1, 1}, {3, 0}},  // a visit that stopped before its end
  };
  for (const auto& entries : invalid) {
    const auto checked = check_history(entries, dialogs);
    ASSERT_FALSE(checked) << entries.size();
    EXPECT_EQ(checked.error().text, kInvalidHistoryText);
  }
}

TEST(HistoryFile, SitsBesideItsSlotAndGoesRound) {
  EXPECT_EQ(history_path("saves", SaveSlot::quick()), "saves/quick.history");
  EXPECT_EQ(history_path("saves", SaveSlot::numbered(10)), "saves/10.history");

  test_support::TempDir dir;
  const std::string path = dir.path() + "/3.history";
  CollectedDiagnostics diagnostics;
  // No file: an empty history, and nothing to say about it.
  EXPECT_TRUE(read_history_file(path, three_dialogs(), diagnostics).empty());
  ReadingHistory history;
  history.push_blocks(1, 0, 3);
  ASSERT_TRUE(write_history_file(path, history, diagnostics));
  EXPECT_EQ(read_history_file(path, three_dialogs(), diagnostics), entries_of(history));
  EXPECT_TRUE(diagnostics.lines.empty());

  // A history of another story, and a history file that cannot be read, give none.
  EventDialogs other;
  other.emplace(1, DialogScript{});
  EXPECT_TRUE(read_history_file(path, other, diagnostics).empty());
  dir.mkdir("4.history");
  EXPECT_TRUE(read_history_file(dir.path() + "/4.history", three_dialogs(), diagnostics).empty());
  EXPECT_EQ(diagnostics.lines,
            (std::vector<std::string>{"Failed to read history: Invalid history",
                                      "Failed to read history: Is a directory"}));

  // A directory in its place is not replaced.
  EXPECT_FALSE(write_history_file(dir.path() + "/4.history", history, diagnostics));
  EXPECT_EQ(diagnostics.lines.back().rfind("Failed to write history: ", 0), 0u);
}

}  // namespace
}  // namespace quillon
