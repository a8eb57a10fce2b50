// File access shared by the readers: whole-file reads with the system's error text, line
// splitting with LF or CRLF line ends, and directory listings sorted by name.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quillon {

enum class FileErrorKind { open, read };

struct [[nodiscard]] FileError {
  FileErrorKind kind;
  std::string text;  // the system's error text, e.g. "No such file or directory"
};

// Reads the whole file as bytes.
[[nodiscard]] std::expected<std::string, FileError> read_file(const std::string& path);

// Lines of a text: a line ends at LF, a CR directly before the LF is removed with it; the last
// line needs no LF (a final LF does not start an empty line). A lone CR stays in the line.
std::vector<std::string_view> split_lines(std::string_view text);

struct DirEntry {
  std::string name;  // file name only
  std::string path;  // directory joined with name
  bool is_directory = false;
};

// Entries of a directory sorted by name (byte order), without "." and "..".
[[nodiscard]] std::expected<std::vector<DirEntry>, FileError> list_directory(
    const std::string& path);

// Guards a recursive directory walk against cycles made by symbolic links: a directory that is
// already being walked further up is not entered again, so a looping tree still ends.
class DirectoryWalkGuard {
 public:
  // True when the directory at `path` is not being walked yet; it then counts as being walked
  // until the matching leave().
  bool enter(const std::string& path);
  void leave();

 private:
  std::vector<std::pair<std::uint64_t, std::uint64_t>> open_;  // device, inode
};

// The system's text for an errno value (strerror).
std::string os_error_text(int error_number);

// Writes a file by writing a temporary file beside it, flushing it to disk and renaming it over
// the old one, so a failed write leaves the old file as it was (and removes the temporary
// file). The new file keeps the old one's permission bits; an existing file the process may not
// write is not replaced. Returns the system's error text on failure.
[[nodiscard]] std::expected<void, std::string> write_file_atomically(const std::string& path,
                                                                     std::string_view bytes);

}  // namespace quillon
