#include "story/petri/names_file.hpp"

#include <gtest/gtest.h>

namespace quillon {
namespace {

TEST(NamesFile, LineSplitsAtEveryHash) {
  struct Case {
    std::string_view line;
    DialogKey key;
  };
  const Case cases[] = {
      {"chapter#intro", {"chapter", "intro"}},
      {"solo", {"solo"}},
      {"  chapter # intro \t", {"chapter ", " intro"}},
      {"a##", {"a", "", ""}},
      {"#", {"", ""}},
      {"", {""}},
      {"\xE2\x80\x83wide\xE2\x80\x83", {"wide"}},  // U+2003 is white space too
  };
  for (const Case& c : cases) EXPECT_EQ(split_names_line(c.line), c.key) << c.line;
}

TEST(NamesFile, OneKeyPerTransitionLine) {
  using Keys = std::vector<std::optional<DialogKey>>;
  // Fewer lines than transitions: only what is there.
  EXPECT_EQ(parse_names_file("a\nb#c\n", 4), (Keys{DialogKey{"a"}, DialogKey{"b", "c"}}));
  // More lines than transitions: the rest is not read.
  EXPECT_EQ(parse_names_file("a\nb\nc\n", 2), (Keys{DialogKey{"a"}, DialogKey{"b"}}));
  EXPECT_EQ(parse_names_file("a\n", 0), Keys{});
  // An invalid UTF-8 line keeps its place; CRLF line ends; an empty line is a key too.
  EXPECT_EQ(parse_names_file("a\r\n\xff\xfe\n\nd", 4),
            (Keys{DialogKey{"a"}, std::nullopt, DialogKey{""}, DialogKey{"d"}}));
}

}  // namespace
}  // namespace quillon
