/*
 * Checks how sectioned key-value text becomes a ConfigMap, which errors parsing reports, and how
 * the map itself behaves. Texts go to parse_config, directly or through parse_ok, and come back as
 * flat entries whose keys are the open header names and the line's own key joined by colons. Other
 * tests drive the header helpers and the map without the parser, so a fault can be placed in one
 * or the other. Entry lists are compared in order, which makes insertion order part of the checked
 * behaviour.
 */
#include "config/config_file.hpp"

#include <gtest/gtest.h>

#include "config/header_line.hpp"
#include "support/temp_dir.hpp"

namespace quillon {
namespace {

using Entries = std::vector<ConfigMap::Entry>;

// Records a failure and returns an empty list when the text does not parse, so a table loop goes
// on to its next case. For a case that expects no entries, the EXPECT_TRUE is the only check that
// notices a failed parse.
Entries parse_ok(std::string_view text) {
  auto map = parse_config(text, "t.qlx");
  EXPECT_TRUE(map.has_value()) << text;
  return map ? map->entries() : Entries{};
}

TEST(ConfigFile, HeaderRuleAndKeys) {
  struct Case {
    std::string_view name, text;
    Entries entries;
  };
  // A header replaces its own level and drops the deeper ones: "## Ben" closes Anna while
  // Character stays open, and "# Path" then closes both. A key ends at the first white space; the
  // value loses blanks at its ends but keeps those inside.
  const Case cases[] = {
      {"empty", "", {}},
      {"blank lines only", "\n   \n\t\n", {}},
      {"bare keys before a header", "base stories\n", {{"base", "stories"}}},
      {"header spellings",
       "#Path\na 1\n# Path\nb 2\n#   Path   \nc 3\n",
       {{"Path:a", "1"}, {"Path:b", "2"}, {"Path:c", "3"}}},
      {"only hashes: empty name", "#\nk v\n", {{":k", "v"}}},
      {"nested and replaced",
       "# Character\n## Anna\ndescription A sailor.\n## Ben\ndescription Her brother.\n"
       "# Path\nbase x\n",
       {{"Character:Anna:description", "A sailor."},
        {"Character:Ben:description", "Her brother."},
        {"Path:base", "x"}}},
      {"leading blanks make a key line", "# A\n  # not a header\n", {{"A:#", "not a header"}}},
      {"value spacing",
       "# T\ntitle   The  Long Night   \nkey\ttabbed\nalone\n",
       {{"T:title", "The  Long Night"}, {"T:key", "tabbed"}, {"T:alone", ""}}},
      {"crlf", "# P\r\nbase s\r\nx  y \r\n", {{"P:base", "s"}, {"P:x", "y"}}},
      // Editors on some systems start every file with a byte-order mark: it is skipped.
      {"bom is skipped", "\xEF\xBB\xBF# P\nk v\n", {{"P:k", "v"}}},
      {"bom only at the start", "k v\n\xEF\xBB\xBF# P\n", {{"k", "v"}, {"\xEF\xBB\xBF#", "P"}}},
      {"hash inside a value", "k a # b\n", {{"k", "a # b"}}},
      {"level 3 under level 2",
       "# A\n## B\n### C\nk v\n# D\n## E\nk w\n",
       {{"A:B:C:k", "v"}, {"D:E:k", "w"}}},
      {"unicode white space", "k\u3000v\u00A0\n", {{"k", "v"}}},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_ok(c.text), c.entries) << c.name;
}

TEST(ConfigFile, SectionPathsAreBounded) {
  // Every key repeats its section path, so a long one is refused before any key copies it. The
  // path counts each open name with its colon: 1023 bytes of names and one colon just fit.
  const std::string fits = "# " + std::string(1023, 'a') + "\nk v\n";
  const auto ok = parse_config(fits, "t.qlx");
  ASSERT_TRUE(ok.has_value());
  EXPECT_NE(ok->find(std::string(1023, 'a') + ":k"), nullptr);

  // Only the sum is too long here: the first two levels take 500 + 1 + 500 + 1 = 1002 bytes and
  // fit, and the third brings the path to 1103.
  const std::string nested = "# " + std::string(500, 'a') + "\n## " + std::string(500, 'b') +
                             "\n### " + std::string(100, 'c') + "\nk v\n";
  // The single name of 1024 bytes makes 1025 with its colon. No key line follows either it or a
  // fitting header, so the header line alone must cause the refusal.
  for (const std::string& text : {"# " + std::string(1024, 'a') + "\n", nested}) {
    const auto result = parse_config(text, "t.qlx");
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().kind, ConfigErrorKind::section_too_long);
    EXPECT_EQ(result.error().message(), "File t.qlx has a section name longer than 1024 bytes");
  }
  // A level-1 header replaces the path, so long names one after the other are fine.
  const std::string siblings =
      "# " + std::string(1000, 'a') + "\nk v\n# " + std::string(1000, 'b') + "\nk v\n";
  EXPECT_TRUE(parse_config(siblings, "t.qlx").has_value());
}

TEST(ConfigFile, Errors) {
  using Kind = ConfigErrorKind;
  struct Case {
    std::string_view text;
    Kind kind;
    std::string message;
  };
  // A header may go at most one level deeper than the open ones, so "### C" directly under "# A"
  // fails. Opening "# A" a second time returns to the same keys, which is why the second A:k is a
  // duplicate although B lies between.
  const Case cases[] = {
      {"## B\n", Kind::subheader_without_header, "File t.qlx has a subheader without a header"},
      {"# A\n### C\n", Kind::subheader_without_header,
       "File t.qlx has a subheader without a header"},
      {"# A\nk 1\nk 2\n", Kind::duplicate_key, "Path t.qlx has a duplicate of key A:k"},
      {"# A\nk 1\n# B\nk 2\n# A\nk 3\n", Kind::duplicate_key,
       "Path t.qlx has a duplicate of key A:k"},
      {"k \xFF\n", Kind::read_failed, "Input error while reading t.qlx"},
      // The first problem in file order is the one reported.
      {"k 1\nk 2\n\xC0\xAF\n", Kind::duplicate_key, "Path t.qlx has a duplicate of key k"},
  };
  for (const auto& c : cases) {
    const auto result = parse_config(c.text, "t.qlx");
    ASSERT_FALSE(result.has_value()) << c.text;
    EXPECT_EQ(result.error().kind, c.kind) << c.text;
    EXPECT_EQ(result.error().message(), c.message);
  }
  EXPECT_EQ(read_config_file("/nonexistent/x.qlx").error().message(),
            "Opening file /nonexistent/x.qlx failed");
}

TEST(ConfigFile, ReadsFromDisk) {
  test_support::TempDir dir;
  const auto path = dir.write("t.qlx", "# Path\nbase stories\n");
  const auto map = read_config_file(path);
  ASSERT_TRUE(map.has_value());
  EXPECT_EQ(map->entries(), (Entries{{"Path:base", "stories"}}));
}

TEST(HeaderLine, DepthAndNames) {
  // The second argument is the number of headers already open: level 2 is too deep at 0, and level
  // 3 just fits at 2.
  EXPECT_TRUE(std::holds_alternative<NotHeader>(test_header_line(" # x", 0)));
  EXPECT_TRUE(std::holds_alternative<HeaderTooDeep>(test_header_line("## x", 0)));
  const auto header = std::get<Header>(test_header_line("### x ", 2));
  EXPECT_EQ(header.level, 3u);
  EXPECT_EQ(header.name, "x");
  HeaderStack stack{"a", "b", "c"};
  // Opening level 2 keeps the one name above it, drops b and c, and appends z.
  open_header(stack, Header{2, "z"});
  EXPECT_EQ(stack, (HeaderStack{"a", "z"}));
  EXPECT_EQ(full_key(stack, "k"), "a:z:k");
}

TEST(ConfigMap, TakePrefixDrainMerge) {
  ConfigMap map;
  for (const char* key : {"User:a", "Style:x", "User:b", "Other"}) map.insert(key, key);
  // A refused insert leaves the stored value alone; the drain below still finds User:a with its
  // first value.
  EXPECT_FALSE(map.insert("User:a", "again"));
  EXPECT_EQ(map.keys_with_prefix("User:"), (std::vector<std::string>{"User:a", "User:b"}));
  EXPECT_EQ(map.take("Style:x"), "Style:x");
  EXPECT_EQ(map.take("Style:x"), std::nullopt);
  ConfigMap later;
  later.insert("User:b", "later value");
  later.insert("New", "n");
  later.insert("Style:x", "back");
  // Existing keys win in a merge, so User:b keeps its value. The others are appended in the order
  // of later, and Style:x lands at the end because take gave up its old place.
  map.merge(std::move(later));
  EXPECT_EQ(map.drain(), (Entries{{"User:a", "User:a"},
                                  {"User:b", "User:b"},
                                  {"Other", "Other"},
                                  {"New", "n"},
                                  {"Style:x", "back"}}));
  EXPECT_TRUE(map.empty());
}

TEST(ConfigMap, OrderSurvivesManyTakes) {
  ConfigMap map;
  for (int i = 0; i < 1000; ++i) map.insert(std::to_string(i), "v");
  // Removes the 500 even keys. The odd ones, 1 to 999, fill indices 0 to 499, and last follows at
  // index 500.
  for (int i = 0; i < 1000; i += 2) map.take(std::to_string(i));
  map.insert("last", "v");
  const auto entries = map.entries();
  ASSERT_EQ(entries.size(), 501u);
  EXPECT_EQ(entries.front().first, "1");
  EXPECT_EQ(entries[499].first, "999");
  EXPECT_EQ(entries.back().first, "last");
  // Lookup by key must still work after the removals, not just the walk in order.
  EXPECT_NE(map.find("777"), nullptr);
}

TEST(ConfigFile, EveryErrorKindHasItsText) {
  // Casting the counter relies on the kinds being numbered from 0 without gaps.
  for (std::size_t k = 0; k < kConfigErrorKindCount; ++k) {
    const ConfigError error{static_cast<ConfigErrorKind>(k), "tale.qlx", "A:k"};
    const std::string message = error.message();
    EXPECT_NE(message.find("tale.qlx"), std::string::npos) << message;
    // A brace left in the text would mean a placeholder that no value replaced.
    EXPECT_EQ(message.find_first_of("{}"), std::string::npos) << message;
  }
}

}  // namespace
}  // namespace quillon
