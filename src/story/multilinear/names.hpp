// The character rule for the names a multilinear story is built from: aspect names, value names
// and event header names may hold Unicode alphabetic or numeric characters, the space, '-', '_'.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quillon {

bool is_name_character(char32_t c);

// The first character of `name` that the rule forbids, as its UTF-8 text; none when all pass.
// The empty name passes.
std::optional<std::string> first_forbidden_character(std::string_view name);

}  // namespace quillon
