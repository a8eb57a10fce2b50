/*
 * Fills an AspectTable from text with one aspect per line, so the order of the lines decides the
 * aspect indices and each default becomes value 0. Reading a file loads it whole and passes the
 * text on to the parser, which checks a line completely before adding its aspect. The first fault
 * ends the parse, and aspects added from earlier lines stay in the table. Errors carry a kind and
 * a detail; their wording is put together only when the message is asked for.
 */
#include "story/multilinear/aspects_file.hpp"

#include <fmt/core.h>

#include <array>

#include "story/multilinear/names.hpp"
#include "util/enum_table.hpp"
#include "util/files.hpp"
#include "util/unicode.hpp"

namespace quillon {

namespace {

constexpr std::array<EnumText<AspectFileErrorKind>, kAspectFileErrorKindCount>
    kAspectFileErrorTexts{{
        {AspectFileErrorKind::open_failed, "Failed to open multilinear aspect file"},
        {AspectFileErrorKind::read_failed, "Failed to read multilinear aspect file"},
        {AspectFileErrorKind::repeated_aspect,
         "Error adding default aspect: An aspect of this name already exists"},
        {AspectFileErrorKind::invalid_character,
         "Error adding default aspect: Invalid character '{}' for condition names"},
        {AspectFileErrorKind::invalid_default, "Invalid aspect default: {}"},
    }};
static_assert(in_enum_order(kAspectFileErrorTexts, &EnumText<AspectFileErrorKind>::key),
              "AspectFileError::message indexes the table by kind");

}  // namespace

std::string AspectFileError::message() const {
  const std::string_view text = kAspectFileErrorTexts[static_cast<std::size_t>(kind)].text;
  // The inner call fills the detail into texts that have a "{}"; the others ignore the extra
  // argument. Braces inside the path or detail are printed as they are, since both are arguments
  // and not format strings.
  return fmt::format("Error parsing aspect file \"{}\": {}", path,
                     fmt::format(fmt::runtime(text), detail));
}

std::expected<void, AspectFileError> parse_aspects(std::string_view text, const std::string& path,
                                                   AspectTable& aspects) {
  std::size_t number = 0;
  // Captures by reference, so the error holds the value of number at the moment of failure.
  const auto fail = [&](AspectFileErrorKind kind, std::string detail = {}) {
    return std::unexpected(AspectFileError{path, kind, std::move(detail), number});
  };
  for (const std::string_view line : split_lines(text)) {
    ++number;
    if (!is_valid_utf8(line)) return fail(AspectFileErrorKind::read_failed);
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) {
      const std::string_view trimmed = trim(line);
      if (trimmed.empty()) continue;
      return fail(AspectFileErrorKind::invalid_default, std::string(trimmed));
    }
    // The first colon splits the line: " door : shut " gives "door" and "shut".
    const std::string_view name = trim(line.substr(0, colon));
    const std::string_view value = trim(line.substr(colon + 1));
    for (const std::string_view part : {name, value}) {
      if (auto bad = first_forbidden_character(part)) {
        return fail(AspectFileErrorKind::invalid_character, std::move(*bad));
      }
    }
    // Must come before add, which requires a new name.
    if (aspects.find(name)) return fail(AspectFileErrorKind::repeated_aspect);
    aspects.add(std::string(name), std::string(value));
  }
  return {};
}

std::expected<void, AspectFileError> read_aspects_file(const std::string& path,
                                                       AspectTable& aspects) {
  const auto text = read_file(path);
  if (!text) {
    return std::unexpected(AspectFileError{path,
                                           text.error().kind == FileErrorKind::open
                                               ? AspectFileErrorKind::open_failed
                                               : AspectFileErrorKind::read_failed,
                                           {}});
  }
  return parse_aspects(*text, path, aspects);
}

}  // namespace quillon
