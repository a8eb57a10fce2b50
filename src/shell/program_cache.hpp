// Linked shader programs kept between runs, for drivers that hand a linked program out as bytes
// (glGetProgramBinary) and take it back later: a start that finds its program there skips
// compiling and linking it. The file lives in the reader's cache folder ($XDG_CACHE_HOME/quillon,
// else ~/.cache/quillon) and holds one program under a key naming the driver (vendor, renderer,
// version) and the program's sources, with a checksum over all of it. A file whose key is not
// the program's, or that is cut short or damaged, is never handed to the driver: the program is
// compiled and the file written anew. A folder that cannot be written just means no cache.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quillon {

// A linked program as the driver gave it out: its format (one of the driver's
// GL_PROGRAM_BINARY_FORMATS) and its bytes.
struct ProgramBinary {
  std::uint32_t format = 0;
  std::string bytes;
  friend bool operator==(const ProgramBinary&, const ProgramBinary&) = default;
};

// The bytes of a cache file holding `binary` under `key`.
std::string encode_program_file(std::string_view key, const ProgramBinary& binary);

// The program a cache file holds, when its key is `key` and the file is whole and undamaged
// (its length and checksum agree); nothing otherwise.
std::optional<ProgramBinary> decode_program_file(std::string_view file, std::string_view key);

// $XDG_CACHE_HOME/quillon, or $HOME/.cache/quillon when XDG_CACHE_HOME is unset or not an
// absolute path; nothing without an absolute home either.
std::optional<std::string> program_cache_folder(std::optional<std::string_view> xdg_cache_home,
                                                std::optional<std::string_view> home);

class ProgramCache {
 public:
  // Reads and writes the cache file in `folder`, which is made (with the folders above it) when
  // the first program is stored. Nothing is touched before.
  explicit ProgramCache(std::string folder);
  // In the folder the process's environment names; nothing without a home.
  static std::optional<ProgramCache> from_environment();

  // The program stored under `key`, if the file holds it whole.
  std::optional<ProgramBinary> load(std::string_view key) const;
  // Replaces the file by one holding `binary` under `key`, atomically; a write that fails
  // leaves the old file (or none) and is otherwise ignored.
  void store(std::string_view key, const ProgramBinary& binary) const;

  const std::string& file() const { return file_; }

 private:
  std::string folder_;
  std::string file_;
};

}  // namespace quillon
