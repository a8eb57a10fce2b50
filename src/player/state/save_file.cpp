#include "player/state/save_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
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
  // Without O_NONBLOCK a named pipe put where a slot file belongs would hang the frame loop.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    diagnostics.report("Failed to open file: {}", os_error_text(errno));
    return std::nullopt;
  }
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  struct stat info {};
  if (::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
    diagnostics.report("Failed to open file: {}", os_error_text(EISDIR));
    return std::nullopt;
  }
  std::string bytes;
  char buffer[65536];
  while (bytes.size() < kMaxSaveFileBytes) {
    const std::size_t wanted = std::min(sizeof buffer, kMaxSaveFileBytes - bytes.size());
    const ssize_t n = ::read(fd, buffer, wanted);
    if (n < 0) {
      if (errno == EINTR) continue;
      // The story state is the first thing read from the file; a failing read takes it down.
      diagnostics.report("Failed to read simulation: {}", os_error_text(errno));
      return std::nullopt;
    }
    if (n == 0) break;
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
  return bytes;
}

}  // namespace quillon
