/*
 * Feeds small layout texts to parse_layout, or a file to read_layout, and compares the elements
 * that come back with ones built by hand. A "## " header opens an element and the property lines
 * after it fill that element in. What the parser does not understand goes to a
 * CollectedDiagnostics as one line per problem while parsing goes on, so the tests check the
 * elements and the collected lines together.
 */
#include "layout/dialog_layout.hpp"

#include <gtest/gtest.h>

#include "support/temp_dir.hpp"

namespace quillon {
namespace {

TEST(DialogLayoutFile, EveryProperty) {
  CollectedDiagnostics diag;
  // The size line before the first header belongs to no element and must vanish without a warning.
  // Names are written both with and without a leading "$", and the two forms must give the same
  // bare name. The stray tabs and spaces check that values and headers are trimmed.
  const DialogLayout layout = parse_layout(R"(# Dialog layout
size orphan-width orphan-height
## Text box
size $dialog-width dialog-height
position dialog-x   $dialog-y
fill $dialog-fill
stroke dialog-stroke
corner dialog-corner
line-width $dialog-line
text-size dialog-text
text content
visible always
## Name tag	 
size auto $name-height
position auto auto
text name
visible when-name
fill   name fill  
## last
)",
                                           diag);
  // The message is built only when the check fails, so front() is never called on an empty list.
  EXPECT_TRUE(diag.lines.empty()) << diag.lines.front();
  ASSERT_EQ(layout.elements.size(), 3u);

  // Content and visibility stay unset here because "text content" and "visible always" spell out
  // the defaults.
  LayoutElement text;
  text.width = "dialog-width";
  text.height = "dialog-height";
  text.x = "dialog-x";
  text.y = "dialog-y";
  text.fill = "dialog-fill";
  text.stroke = "dialog-stroke";
  text.corner = "dialog-corner";
  text.line_width = "dialog-line";
  text.text_size = "dialog-text";
  EXPECT_EQ(layout.elements[0], text);

  LayoutElement name;
  name.width = std::nullopt;  // automatic
  name.height = "name-height";
  name.x = "auto";  // an ordinary name in a position
  name.y = "auto";
  name.content = LayoutContent::name;
  name.visibility = LayoutVisibility::when_name;
  name.fill = "name fill";  // one name: the whole trimmed value
  EXPECT_EQ(layout.elements[1], name);

  EXPECT_EQ(layout.elements[2], LayoutElement{});  // a header and nothing after it
}

TEST(DialogLayoutFile, PartialValuesAndDefaults) {
  // A missing second value leaves an empty name, which differs from the automatic size that "auto"
  // gives as nullopt. Words after the second one are dropped without a warning.
  CollectedDiagnostics diag;
  const DialogLayout layout = parse_layout(
      "## a\nsize only-width\nposition\nfill\n"
      "## b\nsize auto\ntext name\n"
      "## c\nsize w h extra\n",
      diag);
  ASSERT_EQ(layout.elements.size(), 3u);
  EXPECT_EQ(layout.elements[0].width, LayoutSize("only-width"));
  EXPECT_EQ(layout.elements[0].height, LayoutSize(""));
  EXPECT_EQ(layout.elements[0].x, "");
  EXPECT_EQ(layout.elements[0].fill, "");
  EXPECT_EQ(layout.elements[1].width, std::nullopt);
  EXPECT_EQ(layout.elements[1].height, LayoutSize(""));
  EXPECT_EQ(layout.elements[1].content, LayoutContent::name);
  EXPECT_EQ(layout.elements[2].height, LayoutSize("h"));
  EXPECT_TRUE(diag.lines.empty());
}

TEST(DialogLayoutFile, Warnings) {
  CollectedDiagnostics diag;
  const DialogLayout layout = parse_layout(
      "colour red\n"  // before the first element: ignored silently
      "\n"
      "# title\n"
      "## box\n"
      "text speaker\n"
      "\n"  // a blank line inside an element is a property without a name
      " \t\n"
      "visible sometimes\n"
      "#\n"
      "colour red\n"
      "##nospace\n"
      "# title inside an element\n",
      diag);
  // Warnings come in the order of the lines. The blank line and the line of white space each
  // report an empty name. A "#" needs a space after it to count as a title, so "#" alone and
  // "##nospace" are taken as property names, while "# title" stays silent.
  EXPECT_EQ(diag.lines, (std::vector<std::string>{
                            "Unknown text content type: speaker",
                            "Unknown layout property: ",
                            "Unknown layout property: ",
                            "Unknown visibility mode: sometimes",
                            "Unknown layout property: #",
                            "Unknown layout property: colour",
                            "Unknown layout property: ##nospace",
                        }));
  // "##nospace" did not open a second element.
  ASSERT_EQ(layout.elements.size(), 1u);
  EXPECT_EQ(layout.elements[0].content, LayoutContent::content);
  EXPECT_EQ(layout.elements[0].visibility, LayoutVisibility::always);
}

TEST(DialogLayoutFile, LaterValuesReplaceAndBadValuesReset) {
  CollectedDiagnostics diag;
  const DialogLayout layout =
      parse_layout("## e\ntext name\ntext other\nvisible when-name\nvisible never\n", diag);
  ASSERT_EQ(layout.elements.size(), 1u);
  // An unknown value puts the property back to its default instead of keeping the earlier one:
  // "name" is followed by "other", and the result is content.
  EXPECT_EQ(layout.elements[0].content, LayoutContent::content);
  EXPECT_EQ(layout.elements[0].visibility, LayoutVisibility::always);
  EXPECT_EQ(diag.lines.size(), 2u);
}

TEST(DialogLayoutFile, ReadingStopsAtInvalidText) {
  CollectedDiagnostics diag;
  // The byte c3 starts a two-byte UTF-8 character, and "(" cannot continue it. Element b is
  // already open by then, but c and its bogus property are never reached, so there is no warning
  // either. The carriage returns must not end up in the values.
  const DialogLayout layout = parse_layout("## a\r\nfill f\r\n## b\n\xc3(\n## c\nbogus\n", diag);
  ASSERT_EQ(layout.elements.size(), 2u);
  EXPECT_EQ(layout.elements[0].fill, "f");
  EXPECT_TRUE(diag.lines.empty());
}

TEST(DialogLayoutFile, OpenFailureIsTheOnlyError) {
  test_support::TempDir dir;
  CollectedDiagnostics diag;
  const auto missing = read_layout(dir.path() + "/none.layout", diag);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().text, "No such file or directory");
  const auto file = read_layout(dir.write("box.layout", "## a\ncorner c\n"), diag);
  ASSERT_TRUE(file);
  ASSERT_EQ(file->elements.size(), 1u);
  EXPECT_EQ(file->elements[0].corner, "c");
  // A directory opens but cannot be read: an empty layout, as at the end of a file.
  const auto directory = read_layout(dir.path(), diag);
  ASSERT_TRUE(directory);
  EXPECT_TRUE(directory->elements.empty());
  // The failed open was reported through the returned error alone, not through the diagnostics as
  // well.
  EXPECT_TRUE(diag.lines.empty());
}

}  // namespace
}  // namespace quillon
