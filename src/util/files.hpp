// File access shared by the readers: whole-file reads with the system's error text, line
// splitting with LF or CRLF line ends, and directory listings sorted by name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quillon {

// open: the file could not be opened; not_a_file: it opened but is a directory or a device,
// which is never read; read: reading it failed, or it went on past the read's limit.
enum class FileErrorKind { open, not_a_file, read };

struct [[nodiscard]] FileError {
  FileErrorKind kind;
  std::string text;  // the system's error text, e.g. "No such file or directory"
  int code = 0;      // the errno value behind `text`, 0 where no system call failed
};

// The most any reader takes from a pipe or a file that grows while it is read. Story files are
// far smaller; the bound keeps a stray stream from taking all memory.
inline constexpr std::size_t kMaxReadBytes = std::size_t{1} << 30;

// What a read does with a file longer than its limit.
enum class OverLimit { fail, truncate };

struct ReadLimit {
  std::size_t max_bytes = kMaxReadBytes;
  OverLimit over_limit = OverLimit::fail;
};

// Text for a file that is too long to be read, and for the kinds of file that are not read.
inline constexpr std::string_view kFileTooLargeText = "File too large";
inline constexpr std::string_view kCharacterDeviceText = "Is a character device";
inline constexpr std::string_view kBlockDeviceText = "Is a block device";
inline constexpr std::string_view kNamedPipeText = "Is a named pipe";
inline constexpr std::string_view kSocketText = "Is a socket";

// Reads the whole file as bytes. A regular file is read into memory sized from its length; a
// pipe or FIFO is read up to the limit; a directory or a device is refused (not_a_file). Past
// the limit the read fails with kFileTooLargeText, or, with OverLimit::truncate, returns the
// first max_bytes bytes.
[[nodiscard]] std::expected<std::string, FileError> read_file(const std::string& path,
                                                              ReadLimit limit = {});

// A file read a piece at a time under read_file's rules: the same files refused, the same
// errors, the same limit (a regular file longer than the limit fails at once).
class PieceReader {
 public:
  [[nodiscard]] static std::expected<PieceReader, FileError> open(const std::string& path,
                                                                  ReadLimit limit = {});
  PieceReader(PieceReader&& other) noexcept;
  PieceReader& operator=(PieceReader&&) = delete;
  ~PieceReader();

  // The length of a regular file (0 for anything else): what the whole text will take.
  std::size_t size_hint() const { return size_hint_; }
  // Appends up to `max_bytes` more bytes to `out`: how many, 0 once the file has ended.
  [[nodiscard]] std::expected<std::size_t, FileError> read(std::string& out, std::size_t max_bytes);

 private:
  PieceReader(int fd, std::size_t size_hint, ReadLimit limit)
      : fd_(fd), size_hint_(size_hint), limit_(limit) {}
  int fd_;
  std::size_t size_hint_;
  ReadLimit limit_;
  std::size_t total_ = 0;
  bool ended_ = false;
};

// Lines of a text: a line ends at LF, a CR directly before the LF is removed with it; the last
// line needs no LF (a final LF does not start an empty line). A lone CR stays in the line. A
// byte-order mark at the start of the text is not part of the first line.
std::vector<std::string_view> split_lines(std::string_view text);

struct DirEntry {
  std::string name;  // file name only
  std::string path;  // directory joined with name
  bool is_directory = false;
};

// Entries of a directory sorted by name (byte order), without "." and "..".
[[nodiscard]] std::expected<std::vector<DirEntry>, FileError> list_directory(
    const std::string& path);

// Guards a recursive directory walk against symbolic links: each directory (by device and
// inode) is entered at most once during the walk, so a link back up the tree does not make it
// endless, and links that lead to one directory along several ways do not make it read that
// directory again and again (a tree of links with two ways down at each level would otherwise
// cost time exponential in its depth). The first way to reach a directory, in walk order, is
// the one that counts.
class DirectoryWalkGuard {
 public:
  // False when `path` is a directory already entered in this walk; otherwise true, and a
  // directory then counts as entered. Anything that is not a directory (or whose metadata
  // cannot be read) is let through: files are not walked, and the walk reports the rest.
  bool enter(const std::string& path);

 private:
  std::set<std::pair<std::uint64_t, std::uint64_t>> entered_;  // device, inode
};

// The system's text for an errno value (strerror).
std::string os_error_text(int error_number);

// What a write does when the path names a symbolic link.
enum class LinkHandling : std::uint8_t {
  follow,  // the file the link leads to is replaced (which need not exist yet); the link stays
  refuse,  // the write fails with kSymbolicLinkText and the link stays as it was
};
inline constexpr std::string_view kSymbolicLinkText = "Is a symbolic link";

// Writes a file by writing a temporary file beside it, flushing it to disk and renaming it over
// the old one, so a failed write leaves the old file as it was (and removes the temporary
// file). The new file keeps the old one's permission bits, and its owner and group where the
// process may give them (as root); an existing file the process may not write, or one that is
// not a regular file, is not replaced. It returns once the new file is durable
// (make_renames_durable): a write whose file may not outlast the program has failed. Returns the
// system's error text on failure.
[[nodiscard]] std::expected<void, std::string> write_file_atomically(
    const std::string& path, std::string_view bytes, LinkHandling links = LinkHandling::follow);

// Removes the temporary files that writes of the named files in `directory` left behind when
// their process ended before it could finish (a temporary file of a write still going on, in
// this process or another, is kept). Failures are ignored: what cannot be removed stays.
void remove_abandoned_temporaries(const std::string& directory,
                                  std::span<const std::string> file_names);

}  // namespace quillon
