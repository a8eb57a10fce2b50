#include "util/files.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace quillon {

std::string os_error_text(int error_number) {
  return std::strerror(error_number);
}

namespace {

// Closes a file descriptor when it goes out of scope.
struct FileDescriptor {
  int fd;
  ~FileDescriptor() {
    if (fd >= 0) ::close(fd);
  }
};

}  // namespace

std::expected<std::string, FileError> read_file(const std::string& path, ReadLimit limit) {
  // Opening a named pipe blocks until a writer comes, which would hang a story walk on a stray
  // fifo; open without waiting, then read normally (a pipe without writer reads as empty).
  FileDescriptor file{::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)};
  if (file.fd < 0) {
    const int error = errno;
    return std::unexpected(FileError{FileErrorKind::open, os_error_text(error), error});
  }
  const int flags = ::fcntl(file.fd, F_GETFL);
  if (flags >= 0) ::fcntl(file.fd, F_SETFL, flags & ~O_NONBLOCK);
  struct stat info {};
  if (::fstat(file.fd, &info) != 0) {
    const int error = errno;
    return std::unexpected(FileError{FileErrorKind::read, os_error_text(error), error});
  }
  // A device has no end (/dev/zero, /dev/urandom) or is not a story's to read: refuse it
  // rather than read until memory runs out.
  if (S_ISDIR(info.st_mode)) {
    return std::unexpected(FileError{FileErrorKind::not_a_file, os_error_text(EISDIR), EISDIR});
  }
  if (S_ISCHR(info.st_mode)) {
    return std::unexpected(
        FileError{FileErrorKind::not_a_file, std::string(kCharacterDeviceText), 0});
  }
  if (S_ISBLK(info.st_mode)) {
    return std::unexpected(FileError{FileErrorKind::not_a_file, std::string(kBlockDeviceText), 0});
  }
  std::string bytes;
  // A regular file's length sizes the buffer once; a pipe grows it as data comes. One byte
  // more than the length lets the read see the end without growing the buffer.
  if (S_ISREG(info.st_mode) && info.st_size > 0) {
    bytes.reserve(std::min(static_cast<std::size_t>(info.st_size), limit.max_bytes) + 1);
  }
  std::size_t size = 0;
  for (;;) {
    if (size == limit.max_bytes) {
      // One byte more tells a file of exactly the limit from a longer one.
      char probe;
      ssize_t n;
      do n = ::read(file.fd, &probe, 1);
      while (n < 0 && errno == EINTR);
      if (n <= 0 || limit.over_limit == OverLimit::truncate) break;
      return std::unexpected(FileError{FileErrorKind::read, std::string(kFileTooLargeText), 0});
    }
    if (bytes.size() == size) {
      const std::size_t grown = std::max<std::size_t>(size + 65536, bytes.capacity());
      bytes.resize(std::min(grown, limit.max_bytes));
    }
    const ssize_t n = ::read(file.fd, bytes.data() + size, bytes.size() - size);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int error = errno;
      return std::unexpected(FileError{FileErrorKind::read, os_error_text(error), error});
    }
    if (n == 0) break;
    size += static_cast<std::size_t>(n);
  }
  bytes.resize(size);
  return bytes;
}

std::vector<std::string_view> split_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) {
      lines.push_back(text.substr(start));
      break;
    }
    std::string_view line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

std::expected<std::vector<DirEntry>, FileError> list_directory(const std::string& path) {
  DIR* dir = ::opendir(path.c_str());
  if (dir == nullptr) {
    const int error = errno;
    return std::unexpected(FileError{FileErrorKind::open, os_error_text(error), error});
  }
  std::vector<DirEntry> entries;
  for (;;) {
    errno = 0;
    const dirent* entry = ::readdir(dir);
    if (entry == nullptr) {
      const int error = errno;
      ::closedir(dir);
      if (error != 0) {
        return std::unexpected(FileError{FileErrorKind::read, os_error_text(error), error});
      }
      break;
    }
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    DirEntry item{name, path.empty() || path.back() == '/' ? path + name : path + "/" + name,
                  false};
    struct stat info {};
    if (::stat(item.path.c_str(), &info) == 0) item.is_directory = S_ISDIR(info.st_mode);
    entries.push_back(std::move(item));
  }
  std::sort(entries.begin(), entries.end(),
            [](const DirEntry& a, const DirEntry& b) { return a.name < b.name; });
  return entries;
}

bool DirectoryWalkGuard::enter(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return true;
  return entered_.emplace(info.st_dev, info.st_ino).second;
}

namespace {

// The directory that holds `path`, for flushing a rename in it.
std::string parent_directory(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

}  // namespace

std::expected<void, std::string> write_file_atomically(const std::string& path,
                                                       std::string_view bytes) {
  // A rename would replace a file the user has made read-only; refuse as overwriting would.
  if (::access(path.c_str(), F_OK) == 0 &&
      ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0) {
    return std::unexpected(os_error_text(errno));
  }
  std::string temporary = path + ".tmpXXXXXX";
  const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) return std::unexpected(os_error_text(errno));
  const auto fail = [&](int error) {
    ::close(fd);
    ::unlink(temporary.c_str());
    return std::unexpected(os_error_text(error));
  };
  // Keep the permissions of the file we replace; a new file gets 0666 less the umask.
  struct stat old {};
  const mode_t umask_value = ::umask(0);
  ::umask(umask_value);
  const mode_t mode =
      ::stat(path.c_str(), &old) == 0 ? (old.st_mode & 07777) : (0666 & ~umask_value);
  if (::fchmod(fd, mode) != 0) return fail(errno);
  std::size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail(errno);
    }
    written += static_cast<std::size_t>(n);
  }
  if (::fsync(fd) != 0) return fail(errno);
  if (::close(fd) != 0) {
    const int error = errno;
    ::unlink(temporary.c_str());
    return std::unexpected(os_error_text(error));
  }
  if (::rename(temporary.c_str(), path.c_str()) != 0) {
    const int error = errno;
    ::unlink(temporary.c_str());
    return std::unexpected(os_error_text(error));
  }
  // Make the rename itself durable. The new file is in place whatever this reports, so a
  // failure here is not the write's failure.
  FileDescriptor directory{
      ::open(parent_directory(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
  if (directory.fd >= 0) ::fsync(directory.fd);
  return {};
}

}  // namespace quillon
