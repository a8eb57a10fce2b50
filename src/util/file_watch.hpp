// Tells when the files of a story change on disk (the kernel's inotify), for quillon --watch.
// Directories are watched rather than files: an editor that saves by writing a new file and
// renaming it over the old one replaces the file's inode, which a watch on the file would lose.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "util/diagnostics.hpp"

namespace quillon {

// One thing to watch: a file, or a directory tree whose files with one of `extensions` (without
// the dot, compared without regard to ASCII case) count, at any depth. A tree named by a path that
// is a file is that file.
struct WatchTarget {
  std::string path;
  std::vector<std::string> extensions;  // empty: a single file
};

class FileWatch {
 public:
  // Watches the targets (add).
  FileWatch(const std::vector<WatchTarget>& targets, Diagnostics& diagnostics);
  ~FileWatch();
  FileWatch(const FileWatch&) = delete;
  FileWatch& operator=(const FileWatch&) = delete;

  // Watches more: a path that does not exist yet is watched through its directory, if that
  // exists. What cannot be watched is reported ("Cannot watch {}: {}") and left out.
  void add(const std::vector<WatchTarget>& targets);

  // Reads what happened since the last call, without waiting: true when a watched file, or a
  // file of a watched tree, was written, made, removed or renamed, when a directory holding
  // such files came into a tree, or a directory of a tree went. A directory that comes into a
  // tree is watched from then on.
  bool changed();

  // How many directories are watched.
  std::size_t directory_count() const { return directories_.size(); }

 private:
  struct Directory {
    std::string path;
    std::vector<std::string> names;       // files watched in it by name
    std::vector<std::string> extensions;  // of the tree it belongs to, if any
  };

  // Watches `path` for the names or extensions given; false when it cannot.
  bool watch_directory(const std::string& path, const std::vector<std::string>& names,
                       const std::vector<std::string>& extensions);
  // The directory and every directory below it.
  void watch_tree(const std::string& path, const std::vector<std::string>& extensions);
  bool counts(const Directory& directory, std::string_view name, bool is_directory) const;

  int fd_ = -1;
  std::map<int, Directory> directories_;  // by watch descriptor
  Diagnostics& diagnostics_;
};

}  // namespace quillon
