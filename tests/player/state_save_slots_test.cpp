/*
 * Tests how save slots are named, listed, compared, shown and stepped through. slot_list turns a
 * directory into one entry for each slot, in slot order, with the file's modification time or
 * none. latest_slot, first_existing_slot and next_existing_slot work on such entries alone, so
 * their tests mostly build them by hand, while the listing tests set real file times. An entry's
 * index equals its slot number, with the quick slot at 0.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "player/state/save_slots.hpp"
#include "support/temp_dir.hpp"

namespace quillon {
namespace {

// Sets the access and the modification time alike. It must come after the file is written, since
// writing sets the time anew. A failed ASSERT leaves only this helper, and the calling test goes
// on.
void set_mtime(const std::string& path, std::int64_t seconds, long nanoseconds) {
  const timespec times[2] = {{static_cast<time_t>(seconds), nanoseconds},
                             {static_cast<time_t>(seconds), nanoseconds}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

// Starts from a full list of empty slots and fills in the given times. The first number of each
// pair is the slot index, 0 for quick, and must be below kSlotCount.
std::vector<SlotEntry> entries_with(std::initializer_list<std::pair<int, ModTime>> times) {
  std::vector<SlotEntry> entries;
  for (std::size_t i = 0; i < kSlotCount; ++i) entries.push_back({SaveSlot::at(i), std::nullopt});
  for (const auto& [index, time] : times) entries[index].modified = time;
  return entries;
}

TEST(SaveSlots, FileNamesAndPaths) {
  EXPECT_EQ(slot_file_name(SaveSlot::quick()), "quick.sav");
  EXPECT_EQ(slot_file_name(SaveSlot::numbered(1)), "1.sav");
  EXPECT_EQ(slot_file_name(SaveSlot::numbered(10)), "10.sav");
  EXPECT_EQ(slot_path("story/saves", SaveSlot::numbered(7)), "story/saves/7.sav");
  EXPECT_EQ(slot_path("/home/ann/saves/", SaveSlot::quick()), "/home/ann/saves/quick.sav");
  // An empty directory must add no slash: "/quick.sav" would lie in the root directory. The line
  // above shows that an existing final slash is not doubled.
  EXPECT_EQ(slot_path("", SaveSlot::quick()), "quick.sav");
  // The slot order is Quick, 1, ..., 10.
  EXPECT_TRUE(SaveSlot::at(0).is_quick());
  EXPECT_EQ(SaveSlot::at(10), SaveSlot::numbered(10));
  EXPECT_LT(SaveSlot::quick(), SaveSlot::numbered(1));
}

TEST(SaveSlots, ListReadsTimesToTheNanosecond) {
  test_support::TempDir dir;
  const std::string quick = dir.write("quick.sav", "q");
  const std::string third = dir.write("3.sav", "3");
  // One past the highest slot number. The next file begins with a slot's name but goes on after
  // it; only a complete name counts.
  dir.write("11.sav", "not a slot");
  dir.write("quick.sav.tmp123456", "not a slot either");
  // Both times lie in the same second, so a listing that dropped the nanoseconds would make them
  // equal and quick would win below.
  set_mtime(quick, 1797750300, 250'000'000);
  set_mtime(third, 1797750300, 750'000'001);

  const auto entries = slot_list(dir.path());
  ASSERT_EQ(entries.size(), kSlotCount);
  for (std::size_t i = 0; i < kSlotCount; ++i) {
    EXPECT_EQ(entries[i].slot, SaveSlot::at(i));
    if (i == 0) {
      EXPECT_EQ(entries[i].modified, (ModTime{1797750300, 250'000'000}));
    } else if (i == 3) {
      EXPECT_EQ(entries[i].modified, (ModTime{1797750300, 750'000'001}));
    } else {
      EXPECT_EQ(entries[i].modified, std::nullopt) << i;
    }
  }
  // In the same second, the later sub-second time wins.
  EXPECT_EQ(latest_slot(entries), SaveSlot::numbered(3));
  // Exactly equal times: the earlier slot in slot order.
  set_mtime(third, 1797750300, 250'000'000);
  // Listed again because the entries above still hold the old times.
  EXPECT_EQ(latest_slot(slot_list(dir.path())), SaveSlot::quick());

  // A missing directory lists eleven empty slots.
  const auto missing = slot_list(dir.path() + "/none");
  ASSERT_EQ(missing.size(), kSlotCount);
  for (const SlotEntry& entry : missing) EXPECT_EQ(entry.modified, std::nullopt);
  EXPECT_EQ(latest_slot(missing), std::nullopt);
}

TEST(SaveSlots, AnySlotExists) {
  test_support::TempDir dir;
  dir.mkdir("empty");
  // Near misses only: a number past 10 and a longer extension. The files that do count are empty
  // too, so size plays no part.
  dir.write("others/11.sav", "");
  dir.write("others/quick.save", "");
  dir.write("tenth/10.sav", "");
  // A regular file given as the directory means no slots, just like a missing directory.
  const std::string file = dir.write("plain-file", "");
  EXPECT_FALSE(any_slot_exists(dir.path() + "/none"));
  EXPECT_FALSE(any_slot_exists(dir.path() + "/empty"));
  EXPECT_FALSE(any_slot_exists(dir.path() + "/others"));
  EXPECT_FALSE(any_slot_exists(file));
  EXPECT_TRUE(any_slot_exists(dir.path() + "/tenth"));
  EXPECT_TRUE(any_slot_exists(dir.path() + "/tenth/"));
}

TEST(SaveSlots, LatestSlotOrdersByTimeThenSlotOrder) {
  struct Case {
    const char* what;
    std::vector<SlotEntry> entries;
    std::optional<SaveSlot> latest;
  };
  // Slots 0 and 4 have equal times, and the swap puts slot 4 first in the list. Quick must still
  // win, so a tie is settled by the slot and not by its place in the list.
  std::vector<SlotEntry> reversed = entries_with({{0, {100, 5}}, {4, {100, 5}}});
  std::swap(reversed[0], reversed[4]);
  // Seconds are compared first: 101 s beats 100 s and 999,999,999 ns. Negative seconds keep their
  // order, so -50 is later than -60.
  const Case cases[] = {
      {"no time", entries_with({}), std::nullopt},
      {"one slot", entries_with({{9, {5, 0}}}), SaveSlot::numbered(9)},
      {"later second", entries_with({{0, {101, 0}}, {3, {100, 999'999'999}}}), SaveSlot::quick()},
      {"same second", entries_with({{0, {100, 1}}, {3, {100, 2}}}), SaveSlot::numbered(3)},
      {"equal", entries_with({{0, {100, 2}}, {3, {100, 2}}}), SaveSlot::quick()},
      {"equal numbered", entries_with({{10, {7, 0}}, {2, {7, 0}}, {1, {6, 0}}}),
       SaveSlot::numbered(2)},
      {"before 1970", entries_with({{1, {-50, 0}}, {2, {-60, 0}}}), SaveSlot::numbered(1)},
      {"listed out of order", reversed, SaveSlot::quick()},
  };
  for (const Case& c : cases) EXPECT_EQ(latest_slot(c.entries), c.latest) << c.what;

  // A time ahead of the clock comes before every time the clock gave.
  const auto ahead = [](std::vector<SlotEntry> entries, std::initializer_list<int> indices) {
    // The entries are taken by value, so the marks are set on a copy made for the one case.
    for (int index : indices) entries[index].dated_ahead = true;
    return entries;
  };
  // The mark counts before the time: 9000 marked loses to 100 unmarked. Between two marked entries
  // the later one wins, 9000 over 8000, and a marked entry is still chosen when there is no other.
  const Case dated[] = {
      {"ahead loses", ahead(entries_with({{0, {9000, 0}}, {3, {100, 0}}}), {0}),
       SaveSlot::numbered(3)},
      {"both ahead", ahead(entries_with({{0, {9000, 0}}, {3, {8000, 0}}}), {0, 3}),
       SaveSlot::quick()},
      {"only one, ahead", ahead(entries_with({{4, {9000, 0}}}), {4}), SaveSlot::numbered(4)},
  };
  for (const Case& c : dated) EXPECT_EQ(latest_slot(c.entries), c.latest) << c.what;
}

// Only a regular file of its own is a save; a time further ahead of the clock than the
// allowance is marked, and shown all the same.
TEST(SaveSlots, ListCountsOnlyRegularFilesAndMarksTimesAheadOfTheClock) {
  test_support::TempDir dir;
  const ModTime now{1797750300, 500};
  // The allowance is 60 seconds and still allowed itself: now + 60 stays unmarked, now + 61 is
  // marked.
  set_mtime(dir.write("quick.sav", "q"), now.seconds + kClockSkewAllowance, 0);
  set_mtime(dir.write("1.sav", "1"), now.seconds + kClockSkewAllowance + 1, 0);
  dir.mkdir("2.sav");
  ASSERT_EQ(::mkfifo((dir.path() + "/3.sav").c_str(), 0600), 0);
  const std::string elsewhere = dir.write("elsewhere", "a save, but not the slot's own file");
  ASSERT_EQ(::symlink(elsewhere.c_str(), (dir.path() + "/4.sav").c_str()), 0);
  // Passing the time in keeps the result independent of the real clock.
  const auto entries = slot_list(dir.path(), now);
  EXPECT_EQ(entries[0], (SlotEntry{SaveSlot::quick(), ModTime{now.seconds + 60, 0}, false}));
  EXPECT_EQ(entries[1], (SlotEntry{SaveSlot::numbered(1), ModTime{now.seconds + 61, 0}, true}));
  // 61 seconds after 07:05:00 is 07:06:01, and the seconds are dropped. The mark does not change
  // the text.
  EXPECT_EQ(format_slot_time(entries[1].modified), "2026-12-20 07:06");
  for (std::size_t i = 2; i < kSlotCount; ++i) EXPECT_EQ(entries[i].modified, std::nullopt) << i;
  // Slot 1 has the later time by one second but is marked, so quick wins.
  EXPECT_EQ(latest_slot(entries), SaveSlot::quick());

  // Holds nothing but a directory and a link under slot names. any_slot_exists must go by the same
  // rule as the listing, although the link leads to a regular file.
  test_support::TempDir none_real;
  none_real.mkdir("quick.sav");
  ASSERT_EQ(::symlink(elsewhere.c_str(), (none_real.path() + "/5.sav").c_str()), 0);
  EXPECT_FALSE(any_slot_exists(none_real.path()));
}

TEST(SaveSlots, FormatSlotTime) {
  struct Case {
    std::optional<ModTime> time;
    const char* text;
  };
  // Texts are in UTC, cut to the minute: 1709251199 is one second before midnight and gives 23:59.
  // The two times in 2100 are one minute apart and go from 28 February straight to 1 March. Years
  // past 9999 take a fifth digit.
  const Case cases[] = {
      {std::nullopt, "Empty"},
      {ModTime{0, 0}, "1970-01-01 00:00"},
      {ModTime{-1, 0}, "1970-01-01 00:00"},  // before 1970 counts as 0
      {ModTime{-951782400, 0}, "1970-01-01 00:00"},
      {ModTime{946684799, 999'999'999}, "1999-12-31 23:59"},  // never rounded up
      {ModTime{951782400, 0}, "2000-02-29 00:00"},            // a 400-year leap day
      {ModTime{1709251199, 0}, "2024-02-29 23:59"},
      {ModTime{1797750300, 0}, "2026-12-20 07:05"},
      {ModTime{4107542340, 0}, "2100-02-28 23:59"},
      {ModTime{4107542400, 0}, "2100-03-01 00:00"},  // 2100 is no leap year
      {ModTime{253402300800, 0}, "10000-01-01 00:00"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(format_slot_time(c.time), c.text) << (c.time ? c.time->seconds : 0);
  }
}

TEST(SaveSlots, LoadListSkipsEmptySlots) {
  const auto none = entries_with({});
  // With no save at all the first row is the answer, and stepping stays where it is.
  EXPECT_EQ(first_existing_slot(none), 0u);
  EXPECT_EQ(next_existing_slot(none, 0, 1), 0u);
  EXPECT_EQ(next_existing_slot(none, 4, -1), 4u);  // a hovered empty row stays selected

  const auto some = entries_with({{2, {1, 0}}, {5, {2, 0}}, {10, {3, 0}}});
  EXPECT_EQ(first_existing_slot(some), 2u);
  struct Case {
    std::size_t from;
    int step;
    std::size_t to;
  };
  // Steps go one row at a time until a filled one is met, here 2, 5 or 10. From 10 upwards the
  // search goes on at 0, passes 1 and stops at 2; from 2 downwards it passes 1 and 0 and stops at
  // 10.
  const Case cases[] = {
      {2, 1, 5},   {5, 1, 10}, {10, 1, 2},  // wraps past the end
      {2, -1, 10},                          // wraps past the start
      {10, -1, 5}, {3, 1, 5},  {3, -1, 2},  // from an empty row
      {0, -1, 10},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(next_existing_slot(some, c.from, c.step), c.to) << c.from << " " << c.step;
  }
  const auto only_quick = entries_with({{0, {1, 0}}});
  EXPECT_EQ(first_existing_slot(only_quick), 0u);
  // The search goes all the way round and comes back to the only filled slot.
  EXPECT_EQ(next_existing_slot(only_quick, 0, 1), 0u);
  EXPECT_EQ(next_existing_slot(only_quick, 7, -1), 0u);
}

}  // namespace
}  // namespace quillon
