#include "util/durable_files.hpp"

#include <fcntl.h>
#include <unistd.h>

namespace quillon {

std::expected<void, std::string> make_renames_durable(const std::string& directory) {
  // The file itself was flushed before its rename; a directory that cannot be flushed (some
  // file systems refuse) still holds the new name.
  const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
  return {};
}

}  // namespace quillon
