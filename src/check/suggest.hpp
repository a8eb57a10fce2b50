// Suggestions for misspelt names: the known name nearest to what the author wrote, when it is
// near enough to be what was meant.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace quillon::check {

// Edits (a character added, removed, replaced, or two neighbours swapped) between two texts,
// counted on code points; the count stops growing at `cap`.
std::size_t edit_distance(std::string_view a, std::string_view b, std::size_t cap);

// The candidate nearest to `name`, if one is within a few edits (one for names of up to three
// characters, two up to eight, three beyond) and is not `name` itself. A candidate that differs
// only in letter case counts as nearest; of equally near ones the first wins.
std::optional<std::string> nearest_name(std::string_view name,
                                        std::span<const std::string> candidates);

}  // namespace quillon::check
