/*
 * Reads section headers and keeps the stack of open names that prefixes keys; a header must pass
 * test_header_line before open_header applies it.
 */
#include "config/header_line.hpp"

#include "util/unicode.hpp"

namespace quillon {

HeaderTest test_header_line(std::string_view raw_line, std::size_t depth) {
  std::size_t level = 0;
  while (level < raw_line.size() && raw_line[level] == '#') ++level;
  if (level == 0) return NotHeader{};
  // At depth 1, "##" passes and "###" does not. level is at least 1 here, so the subtraction
  // cannot wrap.
  if (level - 1 > depth) return HeaderTooDeep{};
  return Header{level, trim(raw_line.substr(level))};
}

void open_header(HeaderStack& stack, const Header& header) {
  // Level n keeps the outer n - 1 names.
  stack.resize(header.level - 1);
  stack.emplace_back(header.name);
}

std::size_t section_path_length(const HeaderStack& stack) {
  std::size_t length = 0;
  // The 1 is the ':' that full_key adds.
  for (const auto& name : stack) length += name.size() + 1;
  return length;
}

std::string full_key(const HeaderStack& stack, std::string_view key) {
  std::string out;
  for (const auto& name : stack) {
    out += name;
    out += ':';
  }
  out += key;
  return out;
}

}  // namespace quillon
