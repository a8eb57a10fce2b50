#include "config/config_file.hpp"

#include <fmt/core.h>

#include "config/header_line.hpp"
#include "util/files.hpp"
#include "util/unicode.hpp"

namespace quillon {

std::string ConfigError::message() const {
  using Kind = ConfigErrorKind;
  switch (kind) {
    case Kind::open_failed:
      return fmt::format("Opening file {} failed", path);
    case Kind::subheader_without_header:
      return fmt::format("File {} has a subheader without a header", path);
    case Kind::duplicate_key:
      return fmt::format("Path {} has a duplicate of key {}", path, key);
    case Kind::read_failed:
      return fmt::format("Input error while reading {}", path);
    case Kind::section_too_long:
      return fmt::format("File {} has a section name longer than {} bytes", path, kMaxSectionPath);
  }
  return {};
}

std::expected<ConfigMap, ConfigError> parse_config(std::string_view text, const std::string& path) {
  using Kind = ConfigErrorKind;
  ConfigMap map;
  HeaderStack stack;
  for (const std::string_view raw : split_lines(text)) {
    // Lines are taken one at a time, so an earlier error wins over bad text further down.
    if (!is_valid_utf8(raw)) return std::unexpected(ConfigError{Kind::read_failed, path, {}});
    const HeaderTest test = test_header_line(raw, stack.size());
    if (std::holds_alternative<HeaderTooDeep>(test)) {
      return std::unexpected(ConfigError{Kind::subheader_without_header, path, {}});
    }
    if (const auto* header = std::get_if<Header>(&test)) {
      open_header(stack, *header);
      if (section_path_length(stack) > kMaxSectionPath) {
        return std::unexpected(ConfigError{Kind::section_too_long, path, {}});
      }
      continue;
    }
    const std::string_view line = trim(raw);
    if (line.empty()) continue;
    const WhiteSplit split = split_at_white_space(line);
    std::string key = full_key(stack, split.head);
    if (!map.insert(key, std::string(trim_start(split.rest)))) {
      return std::unexpected(ConfigError{Kind::duplicate_key, path, std::move(key)});
    }
  }
  return map;
}

std::expected<ConfigMap, ConfigError> read_config_file(const std::string& path) {
  auto bytes = read_file(path);
  if (!bytes) {
    const auto kind = bytes.error().kind == FileErrorKind::open ? ConfigErrorKind::open_failed
                                                                : ConfigErrorKind::read_failed;
    return std::unexpected(ConfigError{kind, path, {}});
  }
  return parse_config(*bytes, path);
}

}  // namespace quillon
