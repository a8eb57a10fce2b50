// Reading one configuration file into a ConfigMap, with its failure kinds.
#pragma once

#include <cstddef>
#include <expected>
#include <string>
#include <string_view>

#include "config/config_map.hpp"

namespace quillon {

enum class ConfigErrorKind {
  open_failed,
  subheader_without_header,
  duplicate_key,
  read_failed,
  section_too_long,  // the open headers' path exceeds kMaxSectionPath (config/header_line.hpp)
};
inline constexpr std::size_t kConfigErrorKindCount = 5;

struct [[nodiscard]] ConfigError {
  ConfigErrorKind kind;
  std::string path;  // exactly as typed on the command line
  std::string key;   // the full key, for duplicate_key
  // The 1-based line at fault, for the checker; 0 when no line is (the file cannot be read).
  // Not part of the message.
  std::size_t line = 0;

  std::string message() const;
};

// Reads and parses the file at `path`.
[[nodiscard]] std::expected<ConfigMap, ConfigError> read_config_file(const std::string& path);

// Parses the text of a file; `path` only names the file in errors.
[[nodiscard]] std::expected<ConfigMap, ConfigError> parse_config(std::string_view text,
                                                                 const std::string& path);

}  // namespace quillon
