// The names file of a Petri net story: line i names the dialog of transition i as a DialogKey
// (the White_Space-trimmed line split at every "#"; the names themselves are not trimmed).
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "dialog/dialog_script.hpp"

namespace quillon {

// "chapter#intro" gives {"chapter", "intro"}; empty names count ("a##" gives {"a", "", ""}).
DialogKey split_names_line(std::string_view line);

// One entry per line for the first `transition_count` lines (fewer when the text has fewer);
// nothing for a line that is not valid UTF-8, which still takes its transition's place.
std::vector<std::optional<DialogKey>> parse_names_file(std::string_view text,
                                                       std::size_t transition_count);

}  // namespace quillon
