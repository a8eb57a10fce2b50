// Unicode helpers on UTF-8 text: White_Space trimming and splitting (ICU's property), strict
// UTF-8 validation and code point decoding.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace quillon {

// True for the Unicode White_Space characters.
bool is_white_space(char32_t c);

// True when the text is well-formed UTF-8: no overlong forms, no surrogates, nothing above
// U+10FFFF, no truncated sequences.
bool is_valid_utf8(std::string_view text);

// Decodes the code point starting at byte `pos` of valid UTF-8 text and returns it with its
// length in bytes. Invalid input yields U+FFFD and length 1.
std::pair<char32_t, std::size_t> decode_utf8(std::string_view text, std::size_t pos);

// Appends the UTF-8 form of c.
void append_utf8(std::string& out, char32_t c);

// The UTF-8 byte-order mark. Some editors write it at the start of every text file; the
// readers take a text as if it were not there (it is not White_Space, so trimming keeps it).
inline constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
inline std::string_view without_byte_order_mark(std::string_view text) {
  if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
  return text;
}

// Removes White_Space at both ends / at the start / at the end.
std::string_view trim_start(std::string_view text);
std::string_view trim_end(std::string_view text);
inline std::string_view trim(std::string_view text) {
  // Story text is mostly ASCII: ASCII white space is cut here, and only an end that is not
  // ASCII needs decoding.
  const auto white = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
  std::size_t begin = 0;
  std::size_t end = text.size();
  while (begin < end && white(text[begin])) ++begin;
  while (end > begin && white(text[end - 1])) --end;
  text = text.substr(begin, end - begin);
  const auto ascii = [](char c) { return static_cast<unsigned char>(c) < 0x80; };
  if (text.empty() || (ascii(text.front()) && ascii(text.back()))) return text;
  return trim_end(trim_start(text));
}

// Splits at the first White_Space character: the part before it and the rest after that one
// character (not trimmed). Without white space the whole text is the head and the rest is empty.
struct WhiteSplit {
  std::string_view head;
  std::string_view rest;
  bool found = false;
};
WhiteSplit split_at_white_space(std::string_view text);

// Byte offset of the first White_Space character at or after `from`, or npos.
std::size_t find_white_space(std::string_view text, std::size_t from = 0);

}  // namespace quillon
