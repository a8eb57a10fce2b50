// The eleven save slots: their file names in the save directory, their modification times as
// the save and load lists show them, and the moves of the load list, which skips empty slots.
// Everything is read from the file system when asked; nothing is cached.
#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace quillon {

// A save slot by its place in the slot order Quick, 1, 2, ..., 10.
class SaveSlot {
 public:
  static constexpr SaveSlot quick() { return SaveSlot(0); }
  // n from 1 to 10.
  static constexpr SaveSlot numbered(int n) {
    assert(n >= 1 && n <= 10);
    return SaveSlot(static_cast<std::uint8_t>(n));
  }
  // The slot at `index` of the slot order (0 is the quick slot), index below kSlotCount.
  static constexpr SaveSlot at(std::size_t index) {
    assert(index < 11);
    return SaveSlot(static_cast<std::uint8_t>(index));
  }

  constexpr bool is_quick() const { return index_ == 0; }
  // 1 to 10 for a numbered slot, 0 for the quick slot.
  constexpr int number() const { return index_; }
  constexpr std::size_t index() const { return index_; }

  friend constexpr auto operator<=>(SaveSlot, SaveSlot) = default;

 private:
  explicit constexpr SaveSlot(std::uint8_t index) : index_(index) {}
  std::uint8_t index_;
};

inline constexpr std::size_t kSlotCount = 11;

// "Quick Save", or "Slot {n}" for a numbered slot: the slot as the reader sees it named.
std::string slot_display_name(SaveSlot slot);

// "quick.sav", or "{n}.sav" for a numbered slot.
std::string slot_file_name(SaveSlot slot);
// The slot's file joined to the save directory (an absolute file name is never produced from a
// relative directory; an empty directory gives the bare file name).
std::string slot_path(const std::string& save_dir, SaveSlot slot);

// A file's modification time, exact to the nanosecond: seconds since 1970-01-01 00:00:00 UTC
// (negative before) and the nanoseconds within that second (below 10^9). Kept as two numbers
// rather than a nanosecond count, which would overflow for times after the year 2262.
struct ModTime {
  std::int64_t seconds = 0;
  std::uint32_t nanoseconds = 0;
  friend constexpr auto operator<=>(const ModTime&, const ModTime&) = default;
};

// A slot and its file's modification time; no time when the file's metadata cannot be read (in
// particular when there is no file) or when it is not itself a regular file (a directory, a
// device, a symbolic link): that is no save.
struct SlotEntry {
  SaveSlot slot;
  std::optional<ModTime> modified;
  // The time lies ahead of the clock by more than kClockSkewAllowance: the file was dated by
  // something else than the clock (copied, unpacked, set by hand). It is shown, but it does not
  // make its slot the latest over one the clock dated.
  bool dated_ahead = false;
  friend bool operator==(const SlotEntry&, const SlotEntry&) = default;
};

// How far ahead of the clock a slot's time may be and still count as the clock's, for a file
// system whose clock is not quite the system's (a network share).
inline constexpr std::int64_t kClockSkewAllowance = 60;  // seconds

// The eleven entries in slot order, read from the file system now; `now` is the clock's time.
std::vector<SlotEntry> slot_list(const std::string& save_dir, ModTime now);
// The same at the system clock's time.
std::vector<SlotEntry> slot_list(const std::string& save_dir);

// True when `save_dir` is a directory holding at least one of the eleven slot files, as a
// regular file.
bool any_slot_exists(const std::string& save_dir);

// The slot with the latest time, where a time dated ahead of the clock comes before any other;
// on equal times the one earlier in slot order; none when no entry has a time.
std::optional<SaveSlot> latest_slot(std::span<const SlotEntry> entries);

// "YYYY-MM-DD HH:MM" of the time in UTC (proleptic Gregorian calendar; a time before 1970
// counts as 1970-01-01 00:00); "Empty" for no time.
std::string format_slot_time(const std::optional<ModTime>& time);

// The load list's first selection: the index of the first entry with a time, 0 (the quick
// slot) when none has one.
std::size_t first_existing_slot(std::span<const SlotEntry> entries);

// The load list's Down (step +1) and Up (step -1): the index of the next entry in that
// direction that has a time, wrapping around; `index` itself when no other entry has one (after
// a full round it is reached again, whether or not it has a time).
std::size_t next_existing_slot(std::span<const SlotEntry> entries, std::size_t index, int step);

}  // namespace quillon
