#include "player/state/history_file.hpp"

#include <fmt/core.h>

#include <cerrno>
#include <filesystem>

#include "util/files.hpp"
#include "util/paths.hpp"

namespace quillon {
namespace {

// A history is at most a few bytes short of 16 KB; anything much longer is not one.
constexpr std::size_t kMaxHistoryFileBytes = std::size_t{1} << 20;

}  // namespace

std::string history_file_name(SaveSlot slot) {
  if (slot.is_quick()) return "quick.history";
  return fmt::format("{}.history", slot.number());
}

std::string history_path(const std::string& save_dir, SaveSlot slot) {
  return join_path(save_dir, history_file_name(slot));
}

bool write_history_file(const std::string& path, const ReadingHistory& history,
                        Diagnostics& diagnostics) {
  // A write killed on its way left its temporary file: the next one into the directory takes it
  // away, as slot writes do for theirs.
  std::vector<std::string> names;
  for (std::size_t i = 0; i < kSlotCount; ++i) names.push_back(history_file_name(SaveSlot::at(i)));
  remove_abandoned_temporaries(std::filesystem::path(path).parent_path().string(), names);
  // Like a slot, a history is only ever the reader's own regular file, never what a link leads to.
  auto written = write_file_atomically(path, history_bytes(history), LinkHandling::refuse);
  if (!written) {
    diagnostics.report("Failed to write history: {}", written.error());
    return false;
  }
  return true;
}

std::vector<HistoryEntry> read_history_file(const std::string& path, const EventDialogs& dialogs,
                                            Diagnostics& diagnostics) {
  auto bytes = read_file(
      path, ReadLimit{.max_bytes = kMaxHistoryFileBytes, .over_limit = OverLimit::truncate});
  if (!bytes) {
    if (bytes.error().kind == FileErrorKind::open && bytes.error().code == ENOENT) return {};
    diagnostics.report("Failed to read history: {}", bytes.error().text);
    return {};
  }
  auto entries = parse_history(*bytes);
  if (!entries) {
    diagnostics.report("Failed to read history: {}", entries.error().message());
    return {};
  }
  if (auto checked = check_history(*entries, dialogs); !checked) {
    diagnostics.report("Failed to read history: {}", checked.error().message());
    return {};
  }
  return std::move(*entries);
}

}  // namespace quillon
