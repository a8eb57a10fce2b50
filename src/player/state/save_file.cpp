#include "player/state/save_file.hpp"

#include <filesystem>
#include <optional>
#include <system_error>
#include <utility>
#include <vector>

#include "player/state/save_slots.hpp"
#include "util/files.hpp"

namespace quillon {

namespace {

// The first of `directory` and its ancestors that exists, when it is a symbolic link that
// leads nowhere: its path and what it leads to.
std::optional<std::pair<std::string, std::string>> dangling_link_above(
    const std::filesystem::path& directory) {
  std::error_code error;
  std::filesystem::path at = directory;
  while (!at.empty() && std::filesystem::symlink_status(at, error).type() ==
                            std::filesystem::file_type::not_found) {
    if (at == at.parent_path()) return std::nullopt;
    at = at.parent_path();
  }
  if (at.empty() || !std::filesystem::is_symlink(std::filesystem::symlink_status(at, error)) ||
      std::filesystem::exists(at, error)) {
    return std::nullopt;
  }
  const auto target = std::filesystem::read_symlink(at, error);
  return std::pair{at.string(), target.string()};
}

}  // namespace

bool create_save_directory(const std::string& path, Diagnostics& diagnostics) {
  const std::filesystem::path parent = std::filesystem::path(path).parent_path();
  if (parent.empty()) return true;
  std::error_code error;
  // create_directories asks for 0777; the umask takes its share.
  std::filesystem::create_directories(parent, error);
  if (error) {
    // A link to a directory that is not there makes the system say "File exists", which tells
    // the reader nothing about what to mend.
    if (const auto link = dangling_link_above(parent)) {
      diagnostics.report(
          "Failed to create save directory: {} is a symbolic link to {}, which "
          "does not exist",
          link->first, link->second);
    } else {
      diagnostics.report("Failed to create save directory: {}", error.message());
    }
    return false;
  }
  return true;
}

bool write_save_file(const std::string& path, std::string_view bytes, Diagnostics& diagnostics) {
  // A save killed while it wrote left its temporary file: the next save into the directory
  // takes it away.
  std::vector<std::string> slot_files;
  for (std::size_t i = 0; i < kSlotCount; ++i)
    slot_files.push_back(slot_file_name(SaveSlot::at(i)));
  remove_abandoned_temporaries(std::filesystem::path(path).parent_path().string(), slot_files);
  // Every failure here (the temporary file, a short or failed write, the flush, the rename)
  // means the slot's file could not be made; the records themselves were complete in memory.
  // A slot is only ever the reader's own regular file: a link in its place (which a story can
  // bring along) would have the save replace whatever it leads to, so it is refused and left.
  auto written = write_file_atomically(path, bytes, LinkHandling::refuse);
  if (!written) {
    diagnostics.report("Failed to create file: {}", written.error());
    return false;
  }
  return true;
}

std::optional<std::string> read_save_file(const std::string& path, Diagnostics& diagnostics) {
  auto bytes =
      read_file(path, ReadLimit{.max_bytes = kMaxSaveFileBytes, .over_limit = OverLimit::truncate});
  if (!bytes) {
    if (bytes.error().kind == FileErrorKind::read) {
      // The story state is the first thing read from the file; a failing read takes it down.
      diagnostics.report("Failed to read simulation: {}", bytes.error().text);
    } else {
      diagnostics.report("Failed to open file: {}", bytes.error().text);
    }
    return std::nullopt;
  }
  return std::move(*bytes);
}

}  // namespace quillon
