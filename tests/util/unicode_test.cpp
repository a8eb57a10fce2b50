#include "util/unicode.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace quillon {
namespace {

TEST(WhiteSpace, FollowsTheUnicodeProperty) {
  for (char32_t c : {U'\t', U'\n', U'\v', U'\f', U'\r', U' ', U'\u0085', U'\u00A0', U'\u1680',
                     U'\u2000', U'\u200A', U'\u2028', U'\u2029', U'\u202F', U'\u205F', U'\u3000'}) {
    EXPECT_TRUE(is_white_space(c)) << static_cast<unsigned>(c);
  }
  // Zero-width space and the byte-order mark are not white space; neither are letters.
  for (char32_t c : {U'\u200B', U'\uFEFF', U'a', U'#', U'\u180E'}) {
    EXPECT_FALSE(is_white_space(c)) << static_cast<unsigned>(c);
  }
}

TEST(WhiteSpace, TrimAndSplit) {
  struct Case {
    std::string_view text, trimmed, head, rest;
  };
  const Case cases[] = {
      {"", "", "", ""},
      {"  key  value  ", "key  value", "", " key  value  "},
      {"key\tvalue", "key\tvalue", "key", "value"},
      {"\u3000wide\u00A0", "wide", "", "wide\u00A0"},
      {"k\u2003v w", "k\u2003v w", "k", "v w"},
      {"nospace", "nospace", "nospace", ""},
      {"\xEF\xBB\xBF# bom", "\xEF\xBB\xBF# bom", "\xEF\xBB\xBF#", "bom"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(trim(c.text), c.trimmed) << c.text;
    const auto split = split_at_white_space(c.text);
    EXPECT_EQ(split.head, c.head) << c.text;
    EXPECT_EQ(split.rest, c.rest) << c.text;
  }
}

TEST(Utf8, StrictValidation) {
  struct Case {
    std::string_view bytes;
    bool valid;
  };
  const Case cases[] = {
      {"", true},
      {"plain ascii", true},
      {"\xC3\xA9t\xC3\xA9", true},  // été
      {"\xE2\x82\xAC", true},       // euro sign
      {"\xF0\x9F\x98\x80", true},   // emoji
      {"\xF4\x8F\xBF\xBF", true},   // U+10FFFF
      {"\xC0\xAF", false},          // overlong '/'
      {"\xE0\x80\xAF", false},      // overlong, three bytes
      {"\xF0\x80\x80\xAF", false},  // overlong, four bytes
      {"\xED\xA0\x80", false},      // surrogate U+D800
      {"\xED\xBF\xBF", false},      // surrogate U+DFFF
      {"\xF4\x90\x80\x80", false},  // above U+10FFFF
      {"\xC3", false},              // truncated at the end
      {"\xE2\x82", false},          // truncated
      {"\xE2\x82x", false},         // continuation missing
      {"\x80", false},              // lone continuation byte
      {"\xFF", false},              // never valid
  };
  for (const auto& c : cases) {
    EXPECT_EQ(is_valid_utf8(c.bytes), c.valid) << testing::PrintToString(c.bytes);
    // Long ASCII runs are checked many bytes at a time: the same answer wherever the bytes
    // stand in them, across and at the ends of every block.
    for (std::size_t at = 0; at <= 140; ++at) {
      const std::string text = std::string(at, 'a') + std::string(c.bytes) + std::string(70, 'b');
      EXPECT_EQ(is_valid_utf8(text), c.valid) << testing::PrintToString(c.bytes) << " at " << at;
    }
  }
}

// The check reads nothing past the text: each text here sits in a heap buffer of exactly its
// own length (no terminating zero behind it, as a std::string would have), so a read one byte
// too far is a heap-buffer-overflow in the sanitizer build. Lengths run across every multiple
// of the 64-, 32- and 8-byte steps, ending in ASCII and in a longer character.
TEST(Utf8, ValidationReadsOnlyTheText) {
  for (const std::string_view tail : {"c", "\xC3\xA9", "\xE2\x82\xAC", "\xC3"}) {
    for (std::size_t size = tail.size(); size <= 260; ++size) {
      std::string text = "a: b" + std::string(size, 'c');
      text.resize(size - tail.size());
      text += tail;
      const auto exact = std::make_unique_for_overwrite<char[]>(text.size());
      std::memcpy(exact.get(), text.data(), text.size());
      EXPECT_EQ(is_valid_utf8(std::string_view(exact.get(), text.size())), tail != "\xC3") << size;
    }
  }
}

TEST(Utf8, EncodeDecodeRoundTrip) {
  for (char32_t c : {U'a', U'\u00E9', U'\u20AC', U'\U0001F600'}) {
    std::string s;
    append_utf8(s, c);
    const auto [decoded, length] = decode_utf8(s, 0);
    EXPECT_EQ(decoded, c);
    EXPECT_EQ(length, s.size());
  }
}

}  // namespace
}  // namespace quillon
