#include "util/file_watch.hpp"

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "util/paths.hpp"

namespace quillon {
namespace {

// Everything by which a file's content or presence changes; a file that is written shows as
// IN_CLOSE_WRITE once it is complete (IN_MODIFY would fire for every piece of it).
constexpr std::uint32_t kEvents = IN_CLOSE_WRITE | IN_CREATE | IN_DELETE | IN_MOVED_FROM |
                                  IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

bool is_directory(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string parent_of(const std::string& path) {
  const std::string_view name = file_name(path);
  std::string parent = path.substr(0, path.size() - name.size());
  while (parent.size() > 1 && parent.back() == '/') parent.pop_back();
  return parent.empty() ? std::string(".") : parent;
}

bool ends_with_extension(std::string_view name, std::string_view extension) {
  if (name.size() <= extension.size() + 1 || name[name.size() - extension.size() - 1] != '.') {
    return false;
  }
  return std::ranges::equal(name.substr(name.size() - extension.size()), extension,
                            [](char a, char b) {
                              const auto lower = [](char c) {
                                return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
                              };
                              return lower(a) == lower(b);
                            });
}

// Whether the tree at `path` holds a file with one of the extensions.
bool holds_file_of(const std::string& path, const std::vector<std::string>& extensions) {
  std::error_code error;
  for (std::filesystem::recursive_directory_iterator
           it(path, std::filesystem::directory_options::follow_directory_symlink, error),
       end;
       !error && it != end; it.increment(error)) {
    const std::string name = it->path().filename().string();
    for (const std::string& extension : extensions) {
      if (ends_with_extension(name, extension)) return true;
    }
  }
  return false;
}

template <typename T>
void add_all(std::vector<T>& to, const std::vector<T>& from) {
  for (const T& item : from) {
    if (std::ranges::find(to, item) == to.end()) to.push_back(item);
  }
}

}  // namespace

FileWatch::FileWatch(const std::vector<WatchTarget>& targets, Diagnostics& diagnostics)
    : diagnostics_(diagnostics) {
  fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (fd_ < 0) {
    diagnostics_.report("Cannot watch the story's files: {}", std::strerror(errno));
    return;
  }
  add(targets);
}

void FileWatch::add(const std::vector<WatchTarget>& targets) {
  for (const WatchTarget& target : targets) {
    if (!target.extensions.empty() && is_directory(target.path)) {
      watch_tree(target.path, target.extensions);
    } else {
      const std::string name(file_name(target.path));
      watch_directory(parent_of(target.path), {name}, {});
    }
  }
}

FileWatch::~FileWatch() {
  if (fd_ >= 0) ::close(fd_);
}

bool FileWatch::watch_directory(const std::string& path, const std::vector<std::string>& names,
                                const std::vector<std::string>& extensions) {
  if (fd_ < 0) return false;
  const int wd = ::inotify_add_watch(fd_, path.c_str(), kEvents);
  if (wd < 0) {
    // A file's directory that does not exist has nothing to watch yet: the story fails to load
    // without it, and a reload watches again.
    if (errno != ENOENT && errno != ENOTDIR) {
      diagnostics_.report("Cannot watch {}: {}", path, std::strerror(errno));
    }
    return false;
  }
  // The same directory twice (a story whose files sit beside its configuration) is one watch.
  Directory& directory = directories_[wd];
  directory.path = path;
  add_all(directory.names, names);
  add_all(directory.extensions, extensions);
  return true;
}

void FileWatch::watch_tree(const std::string& path, const std::vector<std::string>& extensions) {
  if (!watch_directory(path, {}, extensions)) return;
  std::error_code error;
  for (std::filesystem::directory_iterator it(path, error), end; !error && it != end;
       it.increment(error)) {
    std::error_code type_error;
    // Symbolic links to directories are followed, as the dialog walk follows them.
    if (it->is_directory(type_error)) watch_tree(it->path().string(), extensions);
  }
}

bool FileWatch::counts(const Directory& directory, std::string_view name, bool is_dir) const {
  if (is_dir) return !directory.extensions.empty();
  if (std::ranges::find(directory.names, name) != directory.names.end()) return true;
  return std::ranges::any_of(directory.extensions, [&](const std::string& extension) {
    return ends_with_extension(name, extension);
  });
}

bool FileWatch::changed() {
  if (fd_ < 0) return false;
  bool changed = false;
  alignas(inotify_event) std::array<char, 16 * 1024> buffer;
  for (;;) {
    const ssize_t got = ::read(fd_, buffer.data(), buffer.size());
    if (got <= 0) break;  // EAGAIN: nothing more for now
    for (ssize_t at = 0; at < got;) {
      const auto* event = reinterpret_cast<const inotify_event*>(buffer.data() + at);
      at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      const auto found = directories_.find(event->wd);
      if (found == directories_.end()) continue;
      if (event->mask & IN_IGNORED) {
        directories_.erase(found);
        continue;
      }
      const Directory& directory = found->second;
      if (event->mask & (IN_DELETE_SELF | IN_MOVE_SELF)) {
        changed = changed || !directory.extensions.empty() || !directory.names.empty();
        continue;
      }
      if (event->len == 0) continue;
      const std::string_view name(event->name);
      const bool is_dir = (event->mask & IN_ISDIR) != 0;
      if (!counts(directory, name, is_dir)) continue;
      if (is_dir && (event->mask & (IN_CREATE | IN_MOVED_TO))) {
        // A directory that comes into the tree counts once it holds a file of the tree: an
        // empty one (the save directory made by the first save, say) changes no story.
        // Copied so that the watch below may add to the map it came from.
        const std::string path = directory.path + "/" + std::string(name);
        const std::vector<std::string> extensions = directory.extensions;
        watch_tree(path, extensions);
        if (!holds_file_of(path, extensions)) continue;
      }
      changed = true;
    }
  }
  return changed;
}

}  // namespace quillon
