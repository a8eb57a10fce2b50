#include "story/multilinear/names.hpp"

#include <unicode/uchar.h>

#include "util/unicode.hpp"

namespace quillon {

bool is_name_character(char32_t c) {
  if (c < 0x80) {
    // The common case, without asking ICU: ASCII letters and digits are its only ASCII
    // alphabetic and numeric characters.
    return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z') || (c >= U'0' && c <= U'9') ||
           c == U' ' || c == U'-' || c == U'_';
  }
  const auto code_point = static_cast<UChar32>(c);
  if (u_hasBinaryProperty(code_point, UCHAR_ALPHABETIC)) return true;
  switch (u_charType(code_point)) {
    case U_DECIMAL_DIGIT_NUMBER:
    case U_LETTER_NUMBER:
    case U_OTHER_NUMBER:
      return true;
    default:
      return false;
  }
}

std::optional<std::string> first_forbidden_character(std::string_view name) {
  std::size_t pos = 0;
  // Names are mostly ASCII, tested a byte at a time without decoding.
  while (pos < name.size() && static_cast<unsigned char>(name[pos]) < 0x80) {
    if (!is_name_character(static_cast<unsigned char>(name[pos]))) return std::string(1, name[pos]);
    ++pos;
  }
  while (pos < name.size()) {
    const auto [c, length] = decode_utf8(name, pos);
    if (!is_name_character(c)) return std::string(name.substr(pos, length));
    pos += length;
  }
  return std::nullopt;
}

}  // namespace quillon
