// Larger text and high contrast as the player draws them: at 200 % every text of the reading
// screen, a choice list and the pause menu lies inside its box, in the demo (its own dialog
// layout) and with the default dialog box; in high contrast the boxes are opaque black and the
// texts white. Drawn on the recording canvas, with the real fonts' glyphs.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "canvas/recording_canvas.hpp"
#include "support/glyph_ink.hpp"
#include "support/player_reader.hpp"

namespace quillon {
namespace {

// Every glyph of every text lies inside the last box drawn before it (a rounded rectangle,
// inside its outline when it has one); returns how many glyphs were looked at.
int expect_texts_inside_their_boxes(RecordingCanvas& canvas, const std::string& where) {
  std::optional<Rect> box;
  int glyphs = 0;
  for (const DrawCall& call : canvas.calls()) {
    if (const auto* fill = std::get_if<recorded::FillRoundedRect>(&call)) box = fill->rect;
    if (const auto* outline = std::get_if<recorded::StrokeRoundedRect>(&call)) {
      box = test_support::inside_outline(outline->rect, outline->line_width);
    }
    const auto* text = std::get_if<recorded::Text>(&call);
    if (text == nullptr) continue;
    EXPECT_TRUE(box) << where << ": \"" << text->text << "\" without a box";
    if (!box) continue;
    for (const Rect& glyph : test_support::glyph_ink(canvas, *text)) {
      ++glyphs;
      EXPECT_TRUE(test_support::strictly_inside(glyph, *box))
          << where << ": \"" << text->text << "\" has a glyph at (" << glyph.x << ", " << glyph.y
          << ") to (" << glyph.x + glyph.width << ", " << glyph.y + glyph.height
          << ") outside its box (" << box->x << ", " << box->y << ") to (" << box->x + box->width
          << ", " << box->y + box->height << ")";
    }
  }
  return glyphs;
}

// The block shown complete, as the reader reads it.
template <StoryEngine E>
void complete_the_block(Reader<E>& reader) {
  if (reader.reading().reveal.revealing) reader.right();
}

TEST(LargerText, AtTwiceTheSizeTheDemosTextsStayInsideTheirBoxes) {
  test_support::TempDir dir;
  test_support::copy_example("demo", dir);
  dir.write("demo.usr", "text-scale 2\n");
  Reader<MultilinearStory> reader{dir, "demo.qlx"};
  reader.start();
  reader.right();  // New
  int blocks = 0;
  while (reader.on<screen::Reading>()) {
    complete_the_block(reader);
    RecordingCanvas canvas = reader.frame();
    EXPECT_GT(expect_texts_inside_their_boxes(canvas, "block " + std::to_string(blocks)), 20);
    ++blocks;
    reader.right();
  }
  EXPECT_GE(blocks, 6);
  ASSERT_TRUE(reader.on<screen::Choosing>());
  reader.key(Key::down);
  RecordingCanvas choices = reader.frame();
  EXPECT_GT(expect_texts_inside_their_boxes(choices, "the choices"), 60);
  reader.key(Key::escape);
  RecordingCanvas pause = reader.frame();
  EXPECT_GT(expect_texts_inside_their_boxes(pause, "the pause menu"), 40);
  EXPECT_TRUE(reader.diagnostics.lines.empty());
}

TEST(LargerText, AtTwiceTheSizeTheDefaultBoxGrowsWithItsLines) {
  test_support::TempDir dir;
  test_support::write_road_story(
      dir,
      "# Character\n## Ann\nname Ann Lee\ndescription Keeps the lamp.\n# User\nletter-speed 1 2\n",
      "# Intro\nroad: start > middle\n\n# Left\nroad: middle > left\n\n"
      "# Right\nroad: middle > right\n",
      "# Intro\nAnn: The lamp has gone out again, and the pier is dark as far as the "
      "water.\nNobody has come down the hill tonight, and the boat is late.\nThe wind is "
      "rising.\n\n"
      "# Left\nAnn: Go up the hundred and twelve steps and light the lamp before the ships "
      "come in.\n\n# Right\nAnn: Stay.\n");
  dir.write("tale.usr", "text-scale 2\n");
  Reader<MultilinearStory> reader{dir};
  reader.start();
  reader.right();
  complete_the_block(reader);
  RecordingCanvas reading = reader.frame();
  EXPECT_GT(expect_texts_inside_their_boxes(reading, "the block"), 150);
  reader.right();
  ASSERT_TRUE(reader.on<screen::Choosing>());
  RecordingCanvas choices = reader.frame();
  EXPECT_GT(expect_texts_inside_their_boxes(choices, "the choices"), 60);
  reader.key(Key::escape);
  RecordingCanvas pause = reader.frame();
  EXPECT_GT(expect_texts_inside_their_boxes(pause, "the pause menu"), 40);
  // Every item in the view (9 units high, unit 80: 720 pixels, centred on the origin).
  for (const auto& outline : pause.calls_of<recorded::StrokeRoundedRect>()) {
    EXPECT_GE(outline.rect.y, -360);
    EXPECT_LE(outline.rect.y + outline.rect.height, 360);
  }
}

TEST(HighContrast, BoxesAreOpaqueBlackWithWhiteTextAndThickOutlines) {
  test_support::TempDir dir;
  test_support::copy_example("demo", dir);
  dir.write("demo.usr", "high-contrast 1\n");
  Reader<MultilinearStory> reader{dir, "demo.qlx"};
  reader.start();
  const auto expect_contrast = [](RecordingCanvas& canvas, const std::string& where) {
    constexpr Color kBlack = Color::from_rgba(0, 0, 0, 255);
    int boxes = 0;
    for (const auto& fill : canvas.calls_of<recorded::FillRoundedRect>()) {
      EXPECT_EQ(fill.color, kBlack) << where;
      ++boxes;
    }
    for (const auto& outline : canvas.calls_of<recorded::StrokeRoundedRect>()) {
      EXPECT_TRUE(outline.color == kContrastText || outline.color == kContrastSelect) << where;
      EXPECT_GE(outline.line_width, kContrastLine * 80 - 1e-3f) << where;
    }
    int texts = 0;
    for (const auto& text : canvas.calls_of<recorded::Text>()) {
      EXPECT_TRUE(text.style.color == kContrastText || text.style.color == kContrastSelect)
          << where << ": \"" << text.text << "\"";
      ++texts;
    }
    EXPECT_GE(boxes, 2) << where;  // the dialog box (or the menu) and the toolbar
    EXPECT_GT(texts, 2) << where;
  };
  reader.right();
  RecordingCanvas reading = reader.frame();
  expect_contrast(reading, "reading");
  reader.key(Key::escape);
  reader.key(Key::down);
  RecordingCanvas pause = reader.frame();
  expect_contrast(pause, "the pause menu");
  // The selected item stands out: yellow, with the thickest outline.
  int selected = 0;
  for (const auto& outline : pause.calls_of<recorded::StrokeRoundedRect>()) {
    if (outline.color == kContrastSelect) {
      ++selected;
      EXPECT_FLOAT_EQ(outline.line_width, kContrastSelectLine * 80);
    }
  }
  EXPECT_EQ(selected, 1);
}

}  // namespace
}  // namespace quillon
