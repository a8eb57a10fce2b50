/*
 * Turns "name: default" lines into an AspectTable and checks the result or the exact error text.
 * Input arrives either through a real file in a temporary directory or as text given to
 * parse_aspects with a file name that shows up in the messages. A table filled this way is then
 * passed to parse_condition, which adds values behind the default at index 0.
 */
#include "story/multilinear/aspects_file.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "story/multilinear/condition.hpp"
#include "support/temp_dir.hpp"

namespace quillon {
namespace {

using test_support::TempDir;

TEST(AspectsFile, DefaultsComeFirstAndConditionsExtendThem) {
  TempDir dir;
  // CRLF, an empty line, a line of blanks and spaces around name and value are mixed in; only two
  // trimmed aspects may come out.
  const std::string path = dir.write("story.asp", "mood: calm\r\n\n   \nweather : rain  \n");
  AspectTable aspects;
  ASSERT_TRUE(read_aspects_file(path, aspects));
  ASSERT_EQ(aspects.size(), 2u);
  EXPECT_EQ(aspects[0].name, "mood");
  EXPECT_EQ(aspects[0].values, (std::vector<std::string>{"calm"}));
  EXPECT_EQ(aspects[1].name, "weather");
  EXPECT_EQ(aspects[1].values, (std::vector<std::string>{"rain"}));

  // "calm" is found again as value 0, so only "angry" is appended.
  ASSERT_TRUE(parse_condition("mood: calm > angry & season: summer", aspects));
  EXPECT_EQ(aspects[0].values, (std::vector<std::string>{"calm", "angry"}));
  ASSERT_EQ(aspects.size(), 3u);
  // No default was read for "season", so an empty value takes index 0 and "summer" gets index 1.
  EXPECT_EQ(aspects[2].values, (std::vector<std::string>{"", "summer"}));
}

TEST(AspectsFile, EmptyNameAndDefaultAreAllowed) {
  AspectTable aspects;
  // The colon alone makes a line valid; the text on either side may be missing.
  ASSERT_TRUE(parse_aspects(":\nlamp:\n", "a", aspects));
  ASSERT_EQ(aspects.size(), 2u);
  EXPECT_EQ(aspects[0].name, "");
  EXPECT_EQ(aspects[1].values, (std::vector<std::string>{""}));
}

TEST(AspectsFile, ErrorsNameTheFileAndTheFirstProblem) {
  struct Case {
    const char* text;
    const char* error;  // after: Error parsing aspect file "f.asp":
  };
  // " mood : x" counts as a repeat because names are trimmed before the lookup. A second colon
  // stays in the text and fails the character test.
  const Case cases[] = {
      {"mood: calm\nmood: angry\n",
       "Error adding default aspect: An aspect of this name already exists"},
      {"mood: calm\n mood : x\n",
       "Error adding default aspect: An aspect of this name already exists"},
      {"mo.od: calm\n", "Error adding default aspect: Invalid character '.' for condition names"},
      {"mood: calm: really\n",
       "Error adding default aspect: Invalid character ':' for condition names"},
      // The name is tested before the default.
      {"a!: b?\n", "Error adding default aspect: Invalid character '!' for condition names"},
      // The character test comes before the repeat test.
      {"a: b\na: c?\n", "Error adding default aspect: Invalid character '?' for condition names"},
      {"mood: calm\n   just some words  \n", "Invalid aspect default: just some words"},
      {"a: b\n\xff: x\n", "Failed to read multilinear aspect file"},
      // Lines are read in order: the earlier problem wins over a later unreadable line.
      {"nothing here\n\xff: x\n", "Invalid aspect default: nothing here"},
  };
  for (const Case& c : cases) {
    // A fresh table keeps names of one case from counting as repeats in the next.
    AspectTable aspects;
    const auto parsed = parse_aspects(c.text, "f.asp", aspects);
    ASSERT_FALSE(parsed) << c.text;
    EXPECT_EQ(parsed.error().message(),
              std::string("Error parsing aspect file \"f.asp\": ") + c.error)
        << c.text;
  }
}

// Both failures start with the path as the caller gave it; only the ending tells opening from
// reading.
TEST(AspectsFile, UnopenableAndUnreadableFiles) {
  TempDir dir;
  AspectTable aspects;
  const std::string missing = dir.path() + "/missing.asp";
  EXPECT_EQ(
      read_aspects_file(missing, aspects).error().message(),
      "Error parsing aspect file \"" + missing + "\": Failed to open multilinear aspect file");
  // A directory opens but cannot be read as text.
  const std::string directory = dir.mkdir("folder.asp");
  EXPECT_EQ(
      read_aspects_file(directory, aspects).error().message(),
      "Error parsing aspect file \"" + directory + "\": Failed to read multilinear aspect file");
}

}  // namespace
}  // namespace quillon
