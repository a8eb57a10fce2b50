// The header-line rule shared by configuration files, dialog scripts and multilinear description
// files: n '#' signs at the very start of a raw line open a section at level n.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace quillon {

struct NotHeader {};
struct Header {
  std::size_t level;      // number of leading '#', at least 1
  std::string_view name;  // rest of the line, White_Space trimmed at both ends; may be empty
};
struct HeaderTooDeep {};  // level - 1 > current depth

using HeaderTest = std::variant<NotHeader, Header, HeaderTooDeep>;

HeaderTest test_header_line(std::string_view raw_line, std::size_t depth);

// The open header names, outermost first.
using HeaderStack = std::vector<std::string>;

// Opens a header of the given level: drops the innermost depth - level + 1 names, then pushes
// the name. The header must have passed test_header_line with the stack's depth.
void open_header(HeaderStack& stack, const Header& header);

// The names on the stack, each followed by ':', then `key`.
std::string full_key(const HeaderStack& stack, std::string_view key);

// The longest section path a file may open: the open names, each followed by ':', as every key
// (or dialog) below them begins. Each entry under a section repeats its path, so without a bound
// a file of a few hundred kilobytes could open a long path and fill the memory with copies of it.
// Real section names are a word or a title; this is far above any of them.
inline constexpr std::size_t kMaxSectionPath = 1024;

// The length of full_key(stack, ""), in bytes.
std::size_t section_path_length(const HeaderStack& stack);

}  // namespace quillon
