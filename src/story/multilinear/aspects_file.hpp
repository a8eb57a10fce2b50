// The aspects file of a multilinear story: one "name: default" line per aspect, read before the
// description so that these aspects come first and start at their default value.
#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "story/multilinear/aspect_table.hpp"

namespace quillon {

enum class AspectFileErrorKind {
  open_failed,
  read_failed,
  repeated_aspect,
  invalid_character,
  invalid_default,
};
inline constexpr std::size_t kAspectFileErrorKindCount = 5;

struct [[nodiscard]] AspectFileError {
  std::string path;
  AspectFileErrorKind kind;
  std::string detail;    // the forbidden character, or the trimmed line without ':'
  std::size_t line = 0;  // the 1-based line at fault (0: none), for the checker; not in the message
  std::string message() const;
};

// Adds the aspects of the file's text, in line order; `path` only names the file in errors.
[[nodiscard]] std::expected<void, AspectFileError> parse_aspects(std::string_view text,
                                                                 const std::string& path,
                                                                 AspectTable& aspects);

[[nodiscard]] std::expected<void, AspectFileError> read_aspects_file(const std::string& path,
                                                                     AspectTable& aspects);

}  // namespace quillon
