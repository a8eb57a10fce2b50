#include "story/multilinear/names.hpp"

#include <unicode/uchar.h>

#include <array>

#include "util/unicode.hpp"

namespace quillon {

namespace {

constexpr bool is_ascii_name_character(unsigned char c) {
  // ASCII letters and digits are ICU's only ASCII alphabetic and numeric characters.
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ' ||
         c == '-' || c == '_';
}

// Names are mostly ASCII and every name is tested: a byte is tested by one look-up.
constexpr std::array<bool, 128> kAsciiNameCharacters = [] {
  std::array<bool, 128> table{};
  for (unsigned char c = 0; c < 128; ++c) table[c] = is_ascii_name_character(c);
  return table;
}();

}  // namespace

bool is_name_character(char32_t c) {
  // The common case, without asking ICU.
  if (c < 0x80) return kAsciiNameCharacters[c];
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
    if (!kAsciiNameCharacters[static_cast<unsigned char>(name[pos])]) {
      return std::string(1, name[pos]);
    }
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
