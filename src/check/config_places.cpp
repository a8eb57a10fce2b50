/*
 * Reads the configuration files line by line, keeping a stack of open headers, and maps each full
 * key to the place of its first definition. resolve then uses that map to turn a bare key into a
 * file and line.
 */
#include "check/config_places.hpp"

#include <variant>

#include "config/header_line.hpp"
#include "util/files.hpp"
#include "util/unicode.hpp"

namespace quillon::check {

ConfigPlaces ConfigPlaces::read(std::span<const std::string> files) {
  ConfigPlaces places;
  for (const std::string& file : files) {
    const auto text = read_file(file);
    if (!text) continue;
    HeaderStack stack;
    const std::vector<std::string_view> lines = split_lines(*text);
    for (std::size_t i = 0; i < lines.size(); ++i) {
      // Ends this file only; keys noted from its earlier lines stay, and the next file is still
      // read.
      if (!is_valid_utf8(lines[i])) break;
      const HeaderTest test = test_header_line(lines[i], stack.size());
      if (std::holds_alternative<HeaderTooDeep>(test)) break;
      if (const auto* header = std::get_if<Header>(&test)) {
        open_header(stack, *header);
        continue;
      }
      const std::string_view line = trim(lines[i]);
      if (line.empty()) continue;
      places.places_.try_emplace(full_key(stack, split_at_white_space(line).head),
                                 SourcePlace(file, i + 1));
    }
  }
  return places;
}

std::optional<SourcePlace> ConfigPlaces::find(std::string_view key) const {
  const auto found = places_.find(key);
  if (found == places_.end()) return std::nullopt;
  return found->second;
}

// A place without a key, or with a file already, passes through unchanged. An unknown key yields
// no file, but keeps its name.
SourcePlace ConfigPlaces::resolve(const SourcePlace& place) const {
  if (place.key.empty() || !place.file.empty()) return place;
  SourcePlace resolved = find(place.key).value_or(SourcePlace());
  resolved.key = place.key;
  return resolved;
}

}  // namespace quillon::check
