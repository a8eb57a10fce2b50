// A directory tree deeper than the system's path limit (PATH_MAX), made and removed through
// directory handles, since no single path can name its lower levels.
#pragma once

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <string_view>

namespace quillon::test_support {

// Makes `levels` nested directories named `name` under `base` and writes `file_name` with
// `bytes` into the lowest one. Returns false when the tree could not be made.
inline bool make_deep_tree(const std::string& base, const std::string& name, int levels,
                           std::string_view file_name, std::string_view bytes) {
  int dir = ::open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  for (int level = 0; level < levels && dir >= 0; ++level) {
    const bool made = ::mkdirat(dir, name.c_str(), 0700) == 0;
    const int next = made ? ::openat(dir, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC) : -1;
    ::close(dir);
    dir = next;
  }
  if (dir < 0) return false;
  const int file =
      ::openat(dir, std::string(file_name).c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  ::close(dir);
  if (file < 0) return false;
  const bool written = ::write(file, bytes.data(), bytes.size()) == ssize_t(bytes.size());
  ::close(file);
  return written;
}

// Removes everything below the directory handle `dir` (closing it), however deep.
inline void remove_tree_below(int dir) {
  DIR* listing = ::fdopendir(dir);
  if (listing == nullptr) {
    ::close(dir);
    return;
  }
  while (const dirent* entry = ::readdir(listing)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    const int child = ::openat(dir, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (child >= 0) {
      remove_tree_below(child);
      ::unlinkat(dir, name.c_str(), AT_REMOVEDIR);
    } else {
      ::unlinkat(dir, name.c_str(), 0);
    }
  }
  ::closedir(listing);
}

inline void remove_deep_tree(const std::string& base) {
  const int dir = ::open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) remove_tree_below(dir);
}

}  // namespace quillon::test_support
