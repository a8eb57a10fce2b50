#include "player/state/save_file.hpp"

#include <filesystem>
#include <system_error>

#include "util/files.hpp"

namespace quillon {

bool create_save_directory(const std::string& path, Diagnostics& diagnostics) {
  const std::filesystem::path parent = std::filesystem::path(path).parent_path();
  if (parent.empty()) return true;
  std::error_code error;
  // create_directories asks for 0777; the umask takes its share.
  std::filesystem::create_directories(parent, error);
  if (error) {
    diagnostics.report("Failed to create save directory: {}", error.message());
    return false;
  }
  return true;
}

bool write_save_file(const std::string& path, std::string_view bytes, Diagnostics& diagnostics) {
  // Every failure here (the temporary file, a short or failed write, the flush, the rename)
  // means the slot's file could not be made; the records themselves were complete in memory.
  auto written = write_file_atomically(path, bytes);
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
