/*
 * Turns the text of a names file into dialog keys whose index is the transition number.
 */
#include "story/petri/names_file.hpp"

#include <string>

#include "util/files.hpp"
#include "util/unicode.hpp"

namespace quillon {

DialogKey split_names_line(std::string_view line) {
  line = trim(line);
  DialogKey key;
  for (;;) {
    const std::size_t hash = line.find('#');
    // Without a further '#', hash is npos and substr takes the rest, so the last name is stored
    // before the return.
    key.emplace_back(line.substr(0, hash));
    if (hash == std::string_view::npos) return key;
    line.remove_prefix(hash + 1);
  }
}

std::vector<std::optional<DialogKey>> parse_names_file(std::string_view text,
                                                       std::size_t transition_count) {
  std::vector<std::optional<DialogKey>> keys;
  for (std::string_view line : split_lines(text)) {
    // Lines past the last transition are neither checked nor split.
    if (keys.size() == transition_count) break;
    if (is_valid_utf8(line)) {
      keys.emplace_back(split_names_line(line));
    } else {
      keys.emplace_back(std::nullopt);
    }
  }
  return keys;
}

}  // namespace quillon
