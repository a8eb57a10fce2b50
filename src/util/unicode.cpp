/*
 * Decodes and encodes UTF-8 by hand and builds white-space trimming and splitting on top of it.
 * One checked decoder judges what is well-formed: validation fails on its zero length, while
 * decode_utf8 turns that into U+FFFD over one byte, so scans over broken text still advance. The
 * scans test ASCII bytes directly and decode only the rest. Trimming and splitting return views
 * into the caller's text, which must outlive them.
 */
#include "util/unicode.hpp"

#include <unicode/uchar.h>

#include <cstdint>
#include <cstring>

namespace quillon {

namespace {

// The ASCII members of White_Space are tab, line feed, vertical tab, form feed, carriage return
// and space; story files are mostly ASCII, so most checks never reach ICU.
constexpr bool is_ascii_white_space(unsigned char c) {
  return c == ' ' || (c >= '\t' && c <= '\r');
}

}  // namespace

bool is_white_space(char32_t c) {
  if (c < 0x80) return is_ascii_white_space(static_cast<unsigned char>(c));
  return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_WHITE_SPACE);
}

namespace {

// Length and value of the sequence at `pos`, or length 0 when it is not well-formed.
std::pair<char32_t, std::size_t> decode_checked(std::string_view text, std::size_t pos) {
  // `pos` must be below text.size(): the lead byte is read before any length check.
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(pos);
  if (lead < 0x80) return {lead, 1};
  std::size_t length;
  char32_t value;
  char32_t minimum;
  if ((lead & 0xE0) == 0xC0) {
    length = 2, value = lead & 0x1F, minimum = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, value = lead & 0x0F, minimum = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, value = lead & 0x07, minimum = 0x10000;
  } else {
    return {0, 0};
  }
  if (pos + length > text.size()) return {0, 0};
  for (std::size_t i = 1; i < length; ++i) {
    const unsigned char b = byte(pos + i);
    if ((b & 0xC0) != 0x80) return {0, 0};
    // Each continuation byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
    value = (value << 6) | (b & 0x3F);
  }
  // The bit patterns alone let through overlong forms (C0 AF gives 0x2F, below the two-byte
  // minimum 0x80), values past the Unicode range (F4 90 80 80 gives 0x110000) and surrogates.
  if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return {0, 0};
  return {value, length};
}

}  // namespace

bool is_valid_utf8(std::string_view text) {
  std::size_t pos = 0;
  while (pos < text.size()) {
    // ASCII 64 bytes at a time in a tight loop while it lasts, then 32 and 8: none has its
    // high bit set.
    for (; pos + 64 <= text.size(); pos += 64) {
      std::uint64_t words[8];
      std::memcpy(words, text.data() + pos, sizeof words);
      const std::uint64_t any =
          words[0] | words[1] | words[2] | words[3] | words[4] | words[5] | words[6] | words[7];
      // `pos` stays at the start of this block, so the narrower steps below take the ASCII that
      // precedes the first high byte.
      if ((any & 0x8080808080808080ULL) != 0) break;
    }
    // The loop may have taken the text to its very end; nothing past it may be read.
    if (pos == text.size()) break;
    if (pos + 32 <= text.size()) {
      std::uint64_t words[4];
      std::memcpy(words, text.data() + pos, sizeof words);
      if (((words[0] | words[1] | words[2] | words[3]) & 0x8080808080808080ULL) == 0) {
        pos += 32;
        continue;
      }
    }
    if (pos + 8 <= text.size()) {
      std::uint64_t word;
      std::memcpy(&word, text.data() + pos, sizeof word);
      if ((word & 0x8080808080808080ULL) == 0) {
        pos += 8;
        continue;
      }
    }
    if (static_cast<unsigned char>(text[pos]) < 0x80) {
      ++pos;
      continue;
    }
    const auto [value, length] = decode_checked(text, pos);
    if (length == 0) return false;
    pos += length;
  }
  return true;
}

std::pair<char32_t, std::size_t> decode_utf8(std::string_view text, std::size_t pos) {
  const auto decoded = decode_checked(text, pos);
  if (decoded.second == 0) return {0xFFFD, 1};
  return decoded;
}

// For example, U+20AC is written as E2 82 AC: the top four bits go into the lead byte, then six
// bits into each following byte.
void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

std::string_view trim_start(std::string_view text) {
  std::size_t pos = 0;
  while (pos < text.size() && static_cast<unsigned char>(text[pos]) < 0x80) {
    if (!is_ascii_white_space(static_cast<unsigned char>(text[pos]))) return text.substr(pos);
    ++pos;
  }
  // Reached at the end of the text or at its first non-ASCII byte; from here ASCII and wider white
  // space may alternate, so each code point is decoded.
  while (pos < text.size()) {
    const auto [c, length] = decode_utf8(text, pos);
    if (!is_white_space(c)) break;
    pos += length;
  }
  return text.substr(pos);
}

std::string_view trim_end(std::string_view text) {
  std::size_t end = text.size();
  while (end > 0 && static_cast<unsigned char>(text[end - 1]) < 0x80) {
    if (!is_ascii_white_space(static_cast<unsigned char>(text[end - 1]))) {
      return text.substr(0, end);
    }
    --end;
  }
  while (end > 0) {
    // Step back to the start of the last code point.
    std::size_t start = end - 1;
    // No sequence is longer than four bytes, so at most three continuation bytes are stepped over.
    while (start > 0 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80 &&
           end - start < 4) {
      --start;
    }
    const auto [c, length] = decode_utf8(text, start);
    // The sequence must end exactly at `end`: in E3 80 80 80 the step back reaches E3, which
    // decodes as U+3000 with length 3, not 4, so the stray last byte stops the trimming.
    if (start + length != end || !is_white_space(c)) break;
    end = start;
  }
  return text.substr(0, end);
}

std::size_t find_white_space(std::string_view text, std::size_t from) {
  std::size_t pos = from;
  while (pos < text.size()) {
    const auto byte = static_cast<unsigned char>(text[pos]);
    if (byte < 0x80) {
      if (is_ascii_white_space(byte)) return pos;
      ++pos;
      continue;
    }
    const auto [c, length] = decode_utf8(text, pos);
    if (is_white_space(c)) return pos;
    pos += length;
  }
  return std::string_view::npos;
}

WhiteSplit split_at_white_space(std::string_view text) {
  const std::size_t pos = find_white_space(text);
  if (pos == std::string_view::npos) return {text, {}, false};
  // The separator may take several bytes (three for U+3000), and just one code point is dropped:
  // "a", space, space, "b" leaves " b" as the rest. The flag tells "a " from "a", as the rest is
  // empty for both.
  const std::size_t length = decode_utf8(text, pos).second;
  return {text.substr(0, pos), text.substr(pos + length), true};
}

}  // namespace quillon
