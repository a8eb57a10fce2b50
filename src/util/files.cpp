#include "util/files.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>

#include "util/durable_files.hpp"
#include "util/try.hpp"
#include "util/unicode.hpp"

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

// Why a file of this kind is not read or replaced as a regular file.
std::string not_a_file_text(mode_t mode) {
  if (S_ISDIR(mode)) return os_error_text(EISDIR);
  if (S_ISCHR(mode)) return std::string(kCharacterDeviceText);
  if (S_ISBLK(mode)) return std::string(kBlockDeviceText);
  if (S_ISFIFO(mode)) return std::string(kNamedPipeText);
  return std::string(kSocketText);
}

}  // namespace

std::expected<PieceReader, FileError> PieceReader::open(const std::string& path, ReadLimit limit) {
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
  // rather than read until memory runs out. Pipes and FIFOs are read (up to the limit).
  if (S_ISDIR(info.st_mode) || S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode)) {
    return std::unexpected(FileError{FileErrorKind::not_a_file, not_a_file_text(info.st_mode),
                                     S_ISDIR(info.st_mode) ? EISDIR : 0});
  }
  // A pipe's usual 64 KiB buffer makes a long stream a great many reads and task switches; a
  // larger one (the most an ordinary user may ask for) takes it in pieces of up to 1 MiB. Only
  // a hint: where it is refused the pipe works as it is.
  if (S_ISFIFO(info.st_mode)) ::fcntl(file.fd, F_SETPIPE_SZ, 1 << 20);
  const std::size_t size =
      S_ISREG(info.st_mode) && info.st_size > 0 ? static_cast<std::size_t>(info.st_size) : 0;
  // Reading it all would end in the same error: say so before the first piece.
  if (size > limit.max_bytes && limit.over_limit == OverLimit::fail) {
    return std::unexpected(FileError{FileErrorKind::read, std::string(kFileTooLargeText), 0});
  }
  return PieceReader(std::exchange(file.fd, -1), size, limit);
}

PieceReader::PieceReader(PieceReader&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      size_hint_(other.size_hint_),
      limit_(other.limit_),
      total_(other.total_),
      ended_(other.ended_) {}

PieceReader::~PieceReader() {
  if (fd_ >= 0) ::close(fd_);
}

std::expected<std::size_t, FileError> PieceReader::read(std::string& out, std::size_t max_bytes) {
  if (ended_ || max_bytes == 0) return 0;
  if (total_ == limit_.max_bytes) {
    // One byte more tells a file of exactly the limit from a longer one.
    char probe;
    ssize_t n;
    do n = ::read(fd_, &probe, 1);
    while (n < 0 && errno == EINTR);
    ended_ = true;
    if (n <= 0 || limit_.over_limit == OverLimit::truncate) return 0;
    return std::unexpected(FileError{FileErrorKind::read, std::string(kFileTooLargeText), 0});
  }
  const std::size_t want = std::min(max_bytes, limit_.max_bytes - total_);
  const std::size_t old_size = out.size();
  // The room is not filled first: a pipe hands over a few KiB per read, and clearing all of a
  // large buffer's spare room before each of them made reading a long stream quadratic.
  ssize_t n = 0;
  int error = 0;
  out.resize_and_overwrite(old_size + want, [&](char* data, std::size_t) {
    do n = ::read(fd_, data + old_size, want);
    while (n < 0 && errno == EINTR);
    if (n < 0) error = errno;
    return old_size + (n > 0 ? static_cast<std::size_t>(n) : 0);
  });
  if (n < 0) {
    ended_ = true;
    return std::unexpected(FileError{FileErrorKind::read, os_error_text(error), error});
  }
  total_ += static_cast<std::size_t>(n);
  if (n == 0) ended_ = true;
  return static_cast<std::size_t>(n);
}

std::expected<std::string, FileError> read_file(const std::string& path, ReadLimit limit) {
  PieceReader reader = TRY(PieceReader::open(path, limit));
  std::string bytes;
  // A regular file's length sizes the buffer once; a pipe grows it as data comes. One byte
  // more than the length lets the read see the end without growing the buffer.
  if (reader.size_hint() > 0) bytes.reserve(std::min(reader.size_hint(), limit.max_bytes) + 1);
  for (;;) {
    const std::size_t free = bytes.capacity() - bytes.size();
    const std::size_t room = free > 0 ? free : 65536;
    if (TRY(reader.read(bytes, room)) == 0) break;
  }
  return bytes;
}

std::vector<std::string_view> split_lines(std::string_view text) {
  text = without_byte_order_mark(text);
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

// The directory that holds `path`, whose entry a rename changes.
std::string parent_directory(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

}  // namespace

namespace {

// The file a write at `path` replaces: the file itself, or the one its symbolic links lead to
// (which need not exist yet), so that replacing a linked settings file keeps the link.
std::expected<std::string, int> replaced_file(const std::string& path) {
  std::string current = path;
  // The system's own bound on links followed in one path.
  for (int followed = 0; followed < 40; ++followed) {
    struct stat info {};
    if (::lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return current;
    std::string target(PATH_MAX, '\0');
    const ssize_t n = ::readlink(current.c_str(), target.data(), target.size());
    if (n < 0) return std::unexpected(errno);
    if (static_cast<std::size_t>(n) == target.size()) return std::unexpected(ENAMETOOLONG);
    target.resize(static_cast<std::size_t>(n));
    current = target.starts_with('/') ? target : parent_directory(current) + "/" + target;
  }
  return std::unexpected(ELOOP);
}

}  // namespace

namespace {

// The temporary file of a write of `path`: the path, ".tmp", and six letters or digits chosen
// to make it new.
constexpr std::string_view kTemporaryInfix = ".tmp";
constexpr std::size_t kTemporaryRandomLength = 6;

bool is_temporary_of(std::string_view name, std::string_view file_name) {
  if (name.size() != file_name.size() + kTemporaryInfix.size() + kTemporaryRandomLength ||
      !name.starts_with(file_name) ||
      name.substr(file_name.size(), kTemporaryInfix.size()) != kTemporaryInfix) {
    return false;
  }
  const std::string_view random = name.substr(file_name.size() + kTemporaryInfix.size());
  return std::all_of(random.begin(), random.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
  });
}

bool same_file(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Creates the temporary file of a write of `path` and locks it for as long as the write runs, so
// that remove_abandoned_temporaries can tell it from one whose writer has died (a lock ends with
// its process). Between creating and locking, a cleaner may take the file for abandoned and
// remove it: then it is made again.
std::expected<int, int> create_locked_temporary(const std::string& path, std::string& temporary) {
  for (int attempt = 0; attempt < 8; ++attempt) {
    temporary = path + std::string(kTemporaryInfix) + std::string(kTemporaryRandomLength, 'X');
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) return std::unexpected(errno);
    struct stat opened {
    }, named{};
    if (::flock(fd, LOCK_EX) != 0 || ::fstat(fd, &opened) != 0) {
      const int error = errno;
      ::close(fd);
      ::unlink(temporary.c_str());
      return std::unexpected(error);
    }
    if (::lstat(temporary.c_str(), &named) == 0 && same_file(opened, named)) return fd;
    ::close(fd);
  }
  return std::unexpected(EAGAIN);
}

}  // namespace

std::expected<void, std::string> write_file_atomically(const std::string& given_path,
                                                       std::string_view bytes, LinkHandling links) {
  std::string path = given_path;
  if (links == LinkHandling::follow) {
    const auto resolved = replaced_file(given_path);
    if (!resolved) return std::unexpected(os_error_text(resolved.error()));
    path = *resolved;
  }
  struct stat existing {};
  const bool exists = ::lstat(path.c_str(), &existing) == 0;
  if (exists && S_ISLNK(existing.st_mode)) return std::unexpected(std::string(kSymbolicLinkText));
  // A rename would put a regular file in place of a device or a pipe (as root even in /dev).
  if (exists && !S_ISREG(existing.st_mode)) {
    return std::unexpected(not_a_file_text(existing.st_mode));
  }
  // A rename would replace a file the user has made read-only; refuse as overwriting would.
  if (exists && ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0) {
    return std::unexpected(os_error_text(errno));
  }
  std::string temporary;
  const auto created = create_locked_temporary(path, temporary);
  if (!created) return std::unexpected(os_error_text(created.error()));
  const int fd = *created;
  const auto fail_with = [&](std::string text) {
    ::close(fd);
    ::unlink(temporary.c_str());
    return std::unexpected(std::move(text));
  };
  const auto fail = [&](int error) { return fail_with(os_error_text(error)); };
  // Keep the owner and the permissions of the file we replace; a new file gets 0666 less the
  // umask. Only root may give a file away: for anyone else the new file is theirs, as a file
  // written anew would be. The owner goes first, as changing it may clear set-id bits.
  if (exists && (existing.st_uid != ::geteuid() || existing.st_gid != ::getegid())) {
    [[maybe_unused]] const int given = ::fchown(fd, existing.st_uid, existing.st_gid);
  }
  const mode_t umask_value = ::umask(0);
  ::umask(umask_value);
  const mode_t mode = exists ? (existing.st_mode & 07777) : (0666 & ~umask_value);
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
  // What was checked above may have changed while the file was written: a link or a directory
  // put in the file's place is not replaced.
  struct stat now {};
  if (::lstat(path.c_str(), &now) == 0 && !S_ISREG(now.st_mode)) {
    return fail_with(S_ISLNK(now.st_mode) ? std::string(kSymbolicLinkText)
                                          : not_a_file_text(now.st_mode));
  }
  if (::rename(temporary.c_str(), path.c_str()) != 0) return fail(errno);
  // The lock ends with the file's closing, after the rename: a cleaner never sees it unlocked.
  if (::close(fd) != 0) return std::unexpected(os_error_text(errno));
  // Only a durable rename is a finished write (in the browser the file lives in memory until
  // the page's storage holds it).
  return make_renames_durable(parent_directory(path));
}

void remove_abandoned_temporaries(const std::string& directory,
                                  std::span<const std::string> file_names) {
  DIR* dir = ::opendir(directory.empty() ? "." : directory.c_str());
  if (dir == nullptr) return;
  std::vector<std::string> candidates;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view name = entry->d_name;
    if (std::any_of(file_names.begin(), file_names.end(),
                    [&](const std::string& file) { return is_temporary_of(name, file); })) {
      candidates.emplace_back(name);
    }
  }
  ::closedir(dir);
  for (const std::string& name : candidates) {
    const std::string path =
        directory.empty() ? name : (directory.back() == '/' ? directory : directory + "/") + name;
    FileDescriptor file{::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC)};
    struct stat opened {
    }, named{};
    if (file.fd < 0 || ::fstat(file.fd, &opened) != 0 || !S_ISREG(opened.st_mode)) continue;
    // A writer holds the lock until its rename; a free lock means its process has ended.
    if (::flock(file.fd, LOCK_EX | LOCK_NB) != 0) continue;
    if (::lstat(path.c_str(), &named) == 0 && same_file(opened, named)) ::unlink(path.c_str());
  }
}

}  // namespace quillon
