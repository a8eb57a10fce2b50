/*
 * Turns the text of a configuration file into a ConfigMap, one line at a time. read_config_file
 * fetches the bytes and hands them to parse_config, which keeps a stack of open headers and puts
 * their names before the first word of each other non-blank line to form its key. The first error
 * ends the parse and the entries read so far are dropped.
 */
#include "config/config_file.hpp"

#include <fmt/core.h>

#include <array>

#include "config/header_line.hpp"
#include "util/enum_table.hpp"
#include "util/files.hpp"
#include "util/unicode.hpp"

namespace quillon {

namespace {

// {path}: the file; {key}: the duplicate key; {limit}: kMaxSectionPath.
constexpr std::array<EnumText<ConfigErrorKind>, kConfigErrorKindCount> kConfigErrorTexts{{
    {ConfigErrorKind::open_failed, "Opening file {path} failed"},
    {ConfigErrorKind::subheader_without_header, "File {path} has a subheader without a header"},
    {ConfigErrorKind::duplicate_key, "Path {path} has a duplicate of key {key}"},
    {ConfigErrorKind::read_failed, "Input error while reading {path}"},
    {ConfigErrorKind::section_too_long, "File {path} has a section name longer than {limit} bytes"},
}};
// A row out of enum order stops the build; otherwise message would print another kind's text.
static_assert(in_enum_order(kConfigErrorTexts, &EnumText<ConfigErrorKind>::key),
              "ConfigError::message indexes the table by kind");

}  // namespace

std::string ConfigError::message() const {
  // The format string is picked at run time, hence fmt::runtime. All arguments are passed for
  // every kind, and fmt ignores those the text does not name.
  return fmt::format(fmt::runtime(kConfigErrorTexts[static_cast<std::size_t>(kind)].text),
                     fmt::arg("path", path), fmt::arg("key", key),
                     fmt::arg("limit", kMaxSectionPath));
}

std::expected<ConfigMap, ConfigError> parse_config(std::string_view text, const std::string& path) {
  using Kind = ConfigErrorKind;
  ConfigMap map;
  HeaderStack stack;
  std::size_t number = 0;
  for (const std::string_view raw : split_lines(text)) {
    ++number;
    // Lines are taken one at a time, so an earlier error wins over bad text further down.
    if (!is_valid_utf8(raw)) {
      return std::unexpected(ConfigError{Kind::read_failed, path, {}, number});
    }
    // The stack's size is the current depth, which open_header relies on below: "## B" with no
    // header open is an error.
    const HeaderTest test = test_header_line(raw, stack.size());
    if (std::holds_alternative<HeaderTooDeep>(test)) {
      return std::unexpected(ConfigError{Kind::subheader_without_header, path, {}, number});
    }
    if (const auto* header = std::get_if<Header>(&test)) {
      open_header(stack, *header);
      // Checked as soon as the header is open, before any key repeats the path.
      if (section_path_length(stack) > kMaxSectionPath) {
        return std::unexpected(ConfigError{Kind::section_too_long, path, {}, number});
      }
      continue;
    }
    const std::string_view line = trim(raw);
    if (line.empty()) continue;
    const WhiteSplit split = split_at_white_space(line);
    // Under "# Path", the line "base data" gives the key "Path:base" and the value "data".
    std::string key = full_key(stack, split.head);
    // insert receives a copy of the key, so the original is still whole for the error.
    if (!map.insert(key, std::string(trim_start(split.rest)))) {
      return std::unexpected(ConfigError{Kind::duplicate_key, path, std::move(key), number});
    }
  }
  return map;
}

std::expected<ConfigMap, ConfigError> read_config_file(const std::string& path) {
  auto bytes = read_file(path);
  if (!bytes) {
    // Failures other than opening count as read errors; the line stays 0.
    const auto kind = bytes.error().kind == FileErrorKind::open ? ConfigErrorKind::open_failed
                                                                : ConfigErrorKind::read_failed;
    return std::unexpected(ConfigError{kind, path, {}});
  }
  return parse_config(*bytes, path);
}

}  // namespace quillon
