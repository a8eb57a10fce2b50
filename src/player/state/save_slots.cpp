#include "player/state/save_slots.hpp"

#include <fmt/core.h>
#include <sys/stat.h>

#include <ctime>
#include <utility>

#include "util/paths.hpp"

namespace quillon {

namespace {

// A slot is a save only as a regular file of its own. A directory or a device holds none, and
// a link (which a story may bring along) is not the reader's file: a save into it is refused.
std::optional<ModTime> modification_time(const std::string& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  return ModTime{static_cast<std::int64_t>(info.st_mtim.tv_sec),
                 static_cast<std::uint32_t>(info.st_mtim.tv_nsec)};
}

struct CivilDate {
  std::int64_t year;
  unsigned month;  // 1 to 12
  unsigned day;    // 1 to 31
};

// The proleptic Gregorian date of a day count since 1970-01-01, for counts of 0 and more. The
// calendar repeats every 400 years (146097 days); counting from 0000-03-01 puts the leap day at
// the end of each year.
CivilDate civil_from_days(std::int64_t days) {
  const std::int64_t shifted = days + 719468;  // days since 0000-03-01
  const std::int64_t era = shifted / 146097;
  const std::int64_t day_of_era = shifted - era * 146097;
  const std::int64_t year_of_era =
      (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
  const std::int64_t day_of_year =
      day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  const std::int64_t march_month = (5 * day_of_year + 2) / 153;  // 0 is March
  const auto day = static_cast<unsigned>(day_of_year - (153 * march_month + 2) / 5 + 1);
  const auto month = static_cast<unsigned>(march_month < 10 ? march_month + 3 : march_month - 9);
  return {year_of_era + era * 400 + (month <= 2 ? 1 : 0), month, day};
}

}  // namespace

std::string slot_display_name(SaveSlot slot) {
  if (slot.is_quick()) return "Quick Save";
  return fmt::format("Slot {}", slot.number());
}

std::string slot_file_name(SaveSlot slot) {
  if (slot.is_quick()) return "quick.sav";
  return fmt::format("{}.sav", slot.number());
}

std::string slot_path(const std::string& save_dir, SaveSlot slot) {
  return join_path(save_dir, slot_file_name(slot));
}

std::vector<SlotEntry> slot_list(const std::string& save_dir, ModTime now) {
  std::vector<SlotEntry> entries;
  entries.reserve(kSlotCount);
  const ModTime latest_allowed{now.seconds + kClockSkewAllowance, now.nanoseconds};
  for (std::size_t i = 0; i < kSlotCount; ++i) {
    const SaveSlot slot = SaveSlot::at(i);
    const auto modified = modification_time(slot_path(save_dir, slot));
    entries.push_back({slot, modified, modified && *modified > latest_allowed});
  }
  return entries;
}

std::vector<SlotEntry> slot_list(const std::string& save_dir) {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  return slot_list(save_dir, ModTime{static_cast<std::int64_t>(now.tv_sec),
                                     static_cast<std::uint32_t>(now.tv_nsec)});
}

bool any_slot_exists(const std::string& save_dir) {
  struct stat info {};
  // An empty save directory names the working directory, as slot_path does.
  if (::stat(save_dir.empty() ? "." : save_dir.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
    return false;
  }
  for (std::size_t i = 0; i < kSlotCount; ++i) {
    if (modification_time(slot_path(save_dir, SaveSlot::at(i)))) return true;
  }
  return false;
}

std::optional<SaveSlot> latest_slot(std::span<const SlotEntry> entries) {
  const SlotEntry* latest = nullptr;
  for (const SlotEntry& entry : entries) {
    if (!entry.modified) continue;
    // Ordered by (not dated ahead, time, earlier slot).
    const auto key = [](const SlotEntry& e) { return std::pair{!e.dated_ahead, *e.modified}; };
    if (latest == nullptr || key(entry) > key(*latest) ||
        (key(entry) == key(*latest) && entry.slot < latest->slot)) {
      latest = &entry;
    }
  }
  if (latest == nullptr) return std::nullopt;
  return latest->slot;
}

std::string format_slot_time(const std::optional<ModTime>& time) {
  if (!time) return "Empty";
  const std::int64_t seconds = time->seconds < 0 ? 0 : time->seconds;
  const std::int64_t days = seconds / 86400;
  const std::int64_t in_day = seconds % 86400;
  const CivilDate date = civil_from_days(days);
  return fmt::format("{:04}-{:02}-{:02} {:02}:{:02}", date.year, date.month, date.day,
                     in_day / 3600, in_day % 3600 / 60);
}

std::size_t first_existing_slot(std::span<const SlotEntry> entries) {
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (entries[i].modified) return i;
  }
  return 0;
}

std::size_t next_existing_slot(std::span<const SlotEntry> entries, std::size_t index, int step) {
  assert(step == 1 || step == -1);
  const std::size_t count = entries.size();
  if (count == 0) return index;
  assert(index < count);
  for (std::size_t tried = 0; tried < count; ++tried) {
    index = step > 0 ? (index + 1) % count : (index + count - 1) % count;
    if (entries[index].modified) return index;
  }
  return index;
}

}  // namespace quillon
