/*
 * Checks how marked-up paragraphs are laid out, drawn and gradually revealed. The drawing tests
 * hand text to draw_paragraph or draw_text_block on a recording canvas, then compare the recorded
 * text runs and decoration lines with positions worked out from that same canvas's measurements,
 * so expected widths follow whatever fonts it uses. Recorded calls pile up until take_calls
 * empties them, so a test that draws again and wants only the new calls must empty the record
 * first. The tests of plain_text and reveal_step at the end of their groups work on values alone
 * and need no canvas.
 */
#include "text/formatted_text.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "canvas/recording_canvas.hpp"

namespace quillon {
namespace {

// Handed in as the text colour and expected back unchanged on the text runs and on the decoration
// lines.
constexpr Color kInk = Color::from_rgba(250, 240, 230, 255);

// A wrapped line keeps the space it was broken at, and that space may hang past the right edge;
// without it the line's visible width can be held against the box. Only spaces are removed, and a
// text of nothing but spaces becomes empty.
std::string trim_end_copy(std::string_view text) {
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return std::string(text);
}

// Gives each test a fresh 1280 x 720 canvas, along with the placement and measuring that its
// expected positions are built from.
class FormattedTextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto created = RecordingCanvas::create({1280, 720});
    // A fatal failure here makes GoogleTest skip the test body, so canvas() never reaches into an
    // empty optional.
    ASSERT_TRUE(created) << created.error();
    canvas_.emplace(std::move(*created));
  }

  RecordingCanvas& canvas() { return *canvas_; }

  // Picks the calls of one kind out of the record, in a vector of their own, so a result taken
  // before take_calls stays usable after it, as the full layout in the reveal test does.
  template <typename Call>
  std::vector<Call> recorded() const {
    return canvas_->calls_of<Call>();
  }
  std::vector<recorded::Text> texts() const { return recorded<recorded::Text>(); }
  std::vector<recorded::Line> lines() const { return recorded<recorded::Line>(); }

  // Lines step down by the text size: with size 20 and the first baseline at 50, the second line
  // stands at 70 and the third at 90, the numbers the tests below expect. The default right edge
  // leaves their short texts on one line; the wrapping tests pass a measured edge instead.
  ParagraphPlacement placement(float right = 1000) const {
    return {
        .size = 20, .left = 10, .right = right, .baseline = 50, .color = kInk, .stroke_width = 2};
  }

  // Measures the text as given: markup characters left in it count towards the width, so callers
  // leave them out unless they want that.
  float measure(FontSlot font, float size, std::string_view text) {
    return canvas().measure_text(font, size, text);
  }

  // Empty until SetUp, because creating a canvas can fail and a constructor could not report that
  // as a test failure.
  std::optional<RecordingCanvas> canvas_;
};

TEST_F(FormattedTextTest, MarkupSwitchesFontsAndTakesNoSpace) {
  // The limit of 100 is larger than the text's 21 bytes and simply shows all of it. The result is
  // the number of visual lines, not of runs: three runs here, but one line.
  EXPECT_EQ(draw_paragraph(canvas(), "*bold* plain /italic/", 100, placement()), 1u);
  const auto drawn = texts();
  ASSERT_EQ(drawn.size(), 3u);
  const float bold = measure(FontSlot::default_bold, 20, "bold");
  // The spaces around the middle word lie outside the markup, so they belong to the regular run
  // and are measured in its font.
  const float plain = measure(FontSlot::default_regular, 20, " plain ");
  EXPECT_EQ(drawn[0].text, "bold");
  EXPECT_EQ(drawn[0].style.font, FontSlot::default_bold);
  EXPECT_EQ(drawn[0].at, (Point{10, 50}));
  EXPECT_EQ(drawn[1].text, " plain ");
  EXPECT_EQ(drawn[1].style.font, FontSlot::default_regular);
  EXPECT_FLOAT_EQ(drawn[1].at.x, 10 + bold);
  EXPECT_EQ(drawn[2].text, "italic");
  EXPECT_EQ(drawn[2].style.font, FontSlot::default_italic);
  EXPECT_FLOAT_EQ(drawn[2].at.x, 10 + bold + plain);
  for (const auto& text : drawn) {
    EXPECT_EQ(text.style.size, 20);
    EXPECT_EQ(text.style.color, kInk);
    EXPECT_EQ(text.at.y, 50);
  }
  EXPECT_TRUE(lines().empty());
}

TEST_F(FormattedTextTest, FontsSizesAndShiftsFollowTheFlags) {
  // Low runs are shifted down from the line's top by `shift`; the others stand on the line's
  // baseline (y 50), small text too.
  const struct {
    std::string_view text;
    FontSlot font;
    float size;
    std::optional<float> shift;
  } cases[] = {
      {"*/Y", FontSlot::default_bold_italic, 20, std::nullopt},
      {"*/*Y", FontSlot::default_italic, 20, std::nullopt},
      {"`Y", FontSlot::mono, 20, std::nullopt},
      {"`*/Y", FontSlot::mono_bold_italic, 20, std::nullopt},
      {"^Y", FontSlot::default_regular, 10, std::nullopt},
      {"|Y", FontSlot::default_regular, 20.0f / 3, 20 / 1.5f},
      {"^|Y", FontSlot::default_regular, 20 / 1.5f, 20.0f / 3},
      {"^^Y", FontSlot::default_regular, 20, std::nullopt},
  };
  for (const auto& c : cases) {
    canvas().take_calls();
    draw_paragraph(canvas(), c.text, c.text.size(), placement());
    const auto drawn = texts();
    ASSERT_EQ(drawn.size(), 1u) << c.text;
    EXPECT_EQ(drawn[0].text, "Y") << c.text;
    EXPECT_EQ(drawn[0].style.font, c.font) << c.text;
    EXPECT_FLOAT_EQ(drawn[0].style.size, c.size) << c.text;
    // Every run stays inside the line.
    const float ascender = canvas().font_metrics(c.font, 20).ascender;
    const float line_top = 50 - ascender;
    // The ascender is taken at size 20 and scaled to the run's size. For "|Y" the run's top lies
    // 13.33 below the line's top and its size is 6.67, so it ends exactly at the line's height of
    // 20; the tolerance below absorbs the rounding at that bound.
    const float run_top = drawn[0].at.y - ascender * c.size / 20;
    if (c.shift) {
      EXPECT_NEAR(run_top, line_top + *c.shift, 1e-3) << c.text;
    } else {
      EXPECT_FLOAT_EQ(drawn[0].at.y, 50) << c.text;
    }
    EXPECT_GE(run_top, line_top - 1e-3) << c.text;
    EXPECT_LE(run_top + c.size, line_top + 20 + 1e-3) << c.text;
    EXPECT_EQ(drawn[0].at.x, 10) << c.text;
  }
}

TEST_F(FormattedTextTest, SmallTextAfterALineBreakStandsOnItsLinesBaseline) {
  // As the demo's "(Choose one.)" at the end of a line that wraps before it.
  const std::string_view text = "Now the lamp and the letter wait. ^(Choose one.)^";
  // The edge falls right after the space that follows "wait.", leaving no room for the small text,
  // so it must wrap.
  const float right =
      10 + measure(FontSlot::default_regular, 20, "Now the lamp and the letter wait. ");
  EXPECT_EQ(draw_paragraph(canvas(), text, text.size(), placement(right)), 2u);
  const auto drawn = texts();
  ASSERT_EQ(drawn.size(), 2u);
  EXPECT_EQ(drawn[1].text, "(Choose one.)");
  EXPECT_FLOAT_EQ(drawn[1].style.size, 10);
  EXPECT_EQ(drawn[1].at, (Point{10, 70}));
  // Underlined, its line sits just under that baseline.
  canvas().take_calls();
  draw_paragraph(canvas(), "^_small_^", 9, placement());
  ASSERT_EQ(lines().size(), 1u);
  EXPECT_GT(lines()[0].from.y, 50);
  EXPECT_LT(lines()[0].from.y, 52);
}

// Covers a backslash before a markup character, before another backslash, and at the end of the
// text, where it vanishes. In "\_u_" the first underscore is shown and the second opens an
// underline with nothing after it, so no line may be drawn.
TEST_F(FormattedTextTest, EscapedCharactersAreOrdinary) {
  const struct {
    std::string_view text;
    std::string_view shown;
  } cases[] = {
      {"a\\*b", "a*b"}, {"\\\\x", "\\x"},     {"end\\", "end"},
      {"\\_u_", "_u"},  {"\\/\\`ok", "/`ok"}, {"no markup here", "no markup here"},
  };
  for (const auto& c : cases) {
    canvas().take_calls();
    draw_paragraph(canvas(), c.text, c.text.size(), placement());
    std::string joined;
    float x = 10;
    // An escape may split the text into several runs, so the runs are joined and each must begin
    // where the advances of those before it end.
    for (const auto& text : texts()) {
      joined += text.text;
      EXPECT_FLOAT_EQ(text.at.x, x) << c.text;  // the markup takes no space
      EXPECT_NE(text.style.font, FontSlot::default_bold)
          << c.text << " made " << text.text << " bold";
      x += text.advance;
    }
    EXPECT_EQ(joined, c.shown) << c.text;
    EXPECT_EQ(plain_text(c.text), c.shown) << c.text;  // what is read aloud is what is shown
    EXPECT_TRUE(lines().empty()) << c.text;
  }
  canvas().take_calls();
  // An unmatched markup character keeps its flag to the end of the paragraph.
  draw_paragraph(canvas(), "*unclosed", 9, placement());
  ASSERT_EQ(texts().size(), 1u);
  EXPECT_EQ(texts()[0].style.font, FontSlot::default_bold);
}

TEST(PlainText, DropsEveryMarkupCharacter) {
  EXPECT_EQ(plain_text("*Bold* /it/ `mono` ^small^ |low| _under_ ~struck~ \\*"),
            "Bold it mono small low under struck *");
  // The expected text is split before "ber" because a hex escape takes in every hex digit after
  // it, and the b would become part of \xBC. In the input the asterisk already ends the escape.
  EXPECT_EQ(plain_text("Schlo\xC3\x9F *\xC3\xBC*ber"),
            "Schlo\xC3\x9F \xC3\xBC"
            "ber");
}

TEST_F(FormattedTextTest, DecorationsFollowEachVisualLine) {
  const std::string_view text = "_underlined words across a break_ ~struck~";
  // Wide enough for the first few words only.
  const float right = 10 + measure(FontSlot::default_regular, 20, "underlined words ac");
  // The three lines are "underlined words ", then "across a break" with the space after it, then
  // "struck" by itself. The underline is open across the first break and must be drawn once for
  // each part.
  EXPECT_EQ(draw_paragraph(canvas(), text, text.size(), placement(right)), 3u);
  const auto drawn = texts();
  const auto decorations = lines();
  ASSERT_EQ(drawn.size(), 4u);  // two underlined parts, the space, the struck word
  ASSERT_EQ(decorations.size(), 3u);
  const float ascender = canvas().font_metrics(FontSlot::default_regular, 20).ascender;
  EXPECT_EQ(drawn[0].text, "underlined words ");
  EXPECT_EQ(drawn[1].text, "across a break");
  EXPECT_EQ(drawn[1].at, (Point{10, 70}));
  for (int k = 0; k < 2; ++k) {
    const auto& under = decorations[k];
    EXPECT_FLOAT_EQ(under.from.x, drawn[k].at.x);
    EXPECT_FLOAT_EQ(under.to.x, drawn[k].at.x + drawn[k].advance);
    // Just below the baseline, above the next line's glyphs.
    EXPECT_FLOAT_EQ(under.from.y, drawn[k].at.y - ascender + 20);
    EXPECT_GT(under.from.y, drawn[k].at.y);
    EXPECT_LT(under.from.y, drawn[k].at.y + 4);
    EXPECT_EQ(under.from.y, under.to.y);
    EXPECT_EQ(under.line_width, 2);
    EXPECT_EQ(under.color, kInk);
  }
  const auto& struck = drawn[3];
  EXPECT_EQ(struck.text, "struck");
  EXPECT_EQ(struck.at, (Point{10, 90}));
  const auto& strike = decorations[2];
  EXPECT_FLOAT_EQ(strike.from.x, struck.at.x - 5);
  EXPECT_FLOAT_EQ(strike.to.x, struck.at.x + struck.advance + 5);
  // Measured from the line's top, at 50 / 70 / 90 minus the ascender, the strike lies 13.33 down
  // where an underline lies 20 down. It also reaches 5 beyond the word at both ends.
  EXPECT_FLOAT_EQ(strike.from.y, struck.at.y - ascender + 20 / 1.5f);
  EXPECT_LT(strike.from.y, struck.at.y);  // through the letters, above the baseline
}

TEST_F(FormattedTextTest, APieceTooWideAfterAFontChangeGoesToTheNextLine) {
  // The break measurement in the regular font lets the bold word onto the first line, but in
  // bold it no longer fits the room that is left: it wraps instead of ending the paragraph.
  const std::string_view text = "aaaa *WWWWWWWW*";
  // The whole text is measured in the regular font with its asterisks, so by that measure it just
  // fits on one line.
  const float right = 10 + measure(FontSlot::default_regular, 20, text);
  const float room = right - 10 - measure(FontSlot::default_regular, 20, "aaaa ");
  // Guards the premise: if the bold word were narrow enough for the remaining room, nothing would
  // have to wrap and the test would prove nothing.
  ASSERT_GT(measure(FontSlot::default_bold, 20, "WWWWWWWW*"), room);
  EXPECT_EQ(draw_paragraph(canvas(), text, text.size(), placement(right)), 2u);
  const auto drawn = texts();
  ASSERT_EQ(drawn.size(), 2u);
  EXPECT_EQ(drawn[1].text, "WWWWWWWW");
  EXPECT_EQ(drawn[1].style.font, FontSlot::default_bold);
  EXPECT_EQ(drawn[1].at, (Point{10, 70}));
}

TEST_F(FormattedTextTest, ParagraphsWrapAtTheCanvasBreaksAndStackInTheBox) {
  const std::string first =
      "A lantern swung in the wind while the ferryman counted the coins twice, as if the river "
      "might cheat him.";
  const std::string second = "Across, then.";
  const std::string_view paragraphs[] = {first, second};
  const TextBox box{.left = -6, .top = 2, .width = 6, .corner = 0.25f, .text_size = 1.0f / 3};
  const float unit = 50;
  draw_text_block(canvas(), paragraphs, std::nullopt, box, kInk, 1.0f / 64, unit);

  // At 50 pixels to the unit the text size is 16.67, the left edge (-6 + 0.25) * 50 = -287.5, the
  // width (6 - 0.5) * 50 = 275, and the first baseline 112.5 plus half the text size, about
  // 120.83.
  const float s = 50.0f / 3;
  const float left = (box.left + box.corner) * unit;
  const float width = (box.width - 2 * box.corner) * unit;
  const float baseline = (box.top + box.corner) * unit + s / 2;
  // The expected lines: the canvas's own break positions, leading spaces dropped.
  std::vector<std::string> expected;
  std::string_view rest = first;
  while (!rest.empty()) {
    const std::size_t n = canvas().break_text(FontSlot::default_regular, s, rest, width);
    // A break of zero bytes would leave the rest unchanged and the loop would never end.
    ASSERT_GT(n, 0u);
    expected.emplace_back(rest.substr(0, n));
    rest.remove_prefix(n);
  }
  ASSERT_GE(expected.size(), 3u);
  const auto drawn = texts();
  ASSERT_EQ(drawn.size(), expected.size() + 1);
  for (std::size_t k = 0; k < expected.size(); ++k) {
    EXPECT_EQ(drawn[k].text, expected[k]);
    EXPECT_EQ(drawn[k].at.x, left);
    EXPECT_FLOAT_EQ(drawn[k].at.y, baseline + static_cast<float>(k) * s);
    EXPECT_LE(measure(FontSlot::default_regular, s, trim_end_copy(drawn[k].text)), width);
  }
  EXPECT_EQ(drawn.back().text, second);
  // The second paragraph starts on the very next line step, with no extra gap between paragraphs.
  EXPECT_FLOAT_EQ(drawn.back().at.y, baseline + static_cast<float>(expected.size()) * s);
  // The first line's glyphs stand inside the box, below its top edge.
  const float ascender = canvas().font_metrics(FontSlot::default_regular, s).ascender;
  EXPECT_GT(drawn[0].at.y - ascender, box.top * unit);
}

// A paragraph far longer than the view: the layout stops at the surface's bottom edge, and
// the lines it lays out wrap as they do in the whole text.
TEST_F(FormattedTextTest, AParagraphFarLongerThanTheViewStopsAtTheSurfaceBottom) {
  std::string long_text;
  while (long_text.size() < 100'000) long_text += "The river ran on and on, past every lamp. ";
  const std::string_view paragraphs[] = {long_text, "Never reached."};
  // With the origin in the middle of the 720-pixel-high surface, y runs from -360 to 360.
  canvas().set_origin({640, 360});
  const TextBox box{.left = -6, .top = -3, .width = 12, .corner = 0.25f, .text_size = 0.5f};
  const float unit = 50;
  draw_text_block(canvas(), paragraphs, std::nullopt, box, kInk, 0, unit);
  const float s = box.text_size * unit;
  const auto drawn = texts();
  ASSERT_FALSE(drawn.empty());
  // The surface ends 360 pixels below the origin: about 20 lines, none starting below it.
  EXPECT_LT(drawn.back().at.y - 2 * s, 360.0f);
  // The text size is 25 here, so together with the check above the last baseline must lie between
  // 335 and 410: the layout reaches the bottom edge but does not run on past it.
  EXPECT_GT(drawn.back().at.y + s, 360.0f);
  EXPECT_LT(drawn.size(), 100u);
  for (const auto& text : drawn) EXPECT_NE(text.text, "Never reached.");
  // The lines are those the canvas breaks the whole paragraph into.
  const float width = (box.width - 2 * box.corner) * unit;
  std::string_view rest = long_text;
  for (std::size_t k = 0; k < 3; ++k) {
    const std::size_t n = canvas().break_text(FontSlot::default_regular, s, rest, width);
    ASSERT_GT(n, 0u);
    EXPECT_EQ(drawn.at(k).text, rest.substr(0, n));
    rest.remove_prefix(n);
  }
}

TEST_F(FormattedTextTest, ARevealedLineKeepsTheFullLinesWrapping) {
  const std::string_view text = "Words that *wrap* over three lines keep their places while shown";
  const float right = 10 + measure(FontSlot::default_regular, 20, "Words that wrap ov");
  const std::size_t total = draw_paragraph(canvas(), text, text.size(), placement(right));
  ASSERT_GE(total, 3u);
  const auto full = texts();
  // Cut inside the word that would move if the shown part were laid out alone.
  const std::size_t cut = text.find("thr") + 2;
  // Besides the cut inside "three", this tries nothing shown, a cut just after the opening
  // asterisk (12 bytes, "Words that *"), and the whole text. The returned line count must be the
  // full one each time, even when nothing is drawn.
  for (std::size_t show : {cut, std::size_t{0}, std::size_t{12}, text.size()}) {
    canvas().take_calls();
    EXPECT_EQ(draw_paragraph(canvas(), text, show, placement(right)), total) << show;
    const auto part = texts();
    ASSERT_LE(part.size(), full.size());
    std::string joined;
    for (std::size_t k = 0; k < part.size(); ++k) {
      EXPECT_EQ(part[k].at, full[k].at) << show;
      // Searching backwards from position 0 can only match at the start, so this asks whether the
      // shown run is a prefix of the full one.
      EXPECT_EQ(full[k].text.rfind(part[k].text, 0), 0u) << show << ": " << part[k].text;
      joined += part[k].text;
    }
    // All of the shown part is drawn but the spaces that start a visual line.
    std::string shown;
    for (char c : text.substr(0, show)) {
      if (c != '*') shown += c;
    }
    EXPECT_LE(joined.size(), shown.size()) << show;
    EXPECT_GE(joined.size() + 2, shown.size()) << show;
  }
  canvas().take_calls();
  draw_paragraph(canvas(), text, cut, placement(right));
  const auto part = texts();
  ASSERT_FALSE(part.empty());
  EXPECT_EQ(part.back().text.substr(part.back().text.size() - 2), "th");
  EXPECT_FLOAT_EQ(part.back().at.y, 50 + 20 * 1);
}

// The pixel size of the text is its size times the unit, so a zero in either one leaves nothing to
// lay out, and no call of any kind may be recorded.
TEST_F(FormattedTextTest, NothingIsDrawnWithoutUnitOrSize) {
  const std::string_view paragraphs[] = {"some text"};
  draw_text_block(canvas(), paragraphs, std::nullopt,
                  TextBox{.left = -6, .top = 2, .width = 12, .corner = 0.25f, .text_size = 0.3f},
                  kInk, 0.02f, 0);
  draw_text_block(canvas(), paragraphs, std::nullopt,
                  TextBox{.left = -6, .top = 2, .width = 12, .corner = 0.25f, .text_size = 0}, kInk,
                  0.02f, 50);
  EXPECT_TRUE(canvas().calls().empty());
}

TEST_F(FormattedTextTest, TheRevealPositionSelectsTheParagraphs) {
  const std::string_view paragraphs[] = {"first line", "second line", "third line"};
  const TextBox box{.left = -6, .top = 2, .width = 12, .corner = 0.25f, .text_size = 0.4f};
  // Paragraphs before the revealed one appear whole, that one shows its first 3 bytes, "sec", and
  // later ones are left out. The lines are 0.4 * 50 = 20 pixels apart.
  draw_text_block(canvas(), paragraphs, RevealPosition{.line = 1, .shown = 3}, box, kInk, 0, 50);
  const auto drawn = texts();
  ASSERT_EQ(drawn.size(), 2u);
  EXPECT_EQ(drawn[0].text, "first line");
  EXPECT_EQ(drawn[1].text, "sec");
  EXPECT_FLOAT_EQ(drawn[1].at.y - drawn[0].at.y, 20);
}

TEST(RevealStep, OneCharacterPerLetterTime) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const struct {
    std::string_view line;
    std::size_t shown;
    float timer;
    float letter;
    RevealStepResult expected;
  } cases[] = {
      {"abcdef", 0, 0.12f, 0.05f, {2, 0.02f, false}},
      {"ab", 1, 0.12f, 0.05f, {2, 0.07f, true}},
      {"\xc3\xa9t\xc3\xa9", 0, 0.05f, 0.05f, {2, 0, false}},  // "été": é is two bytes
      {"\xe2\x80\xa6!", 0, 0.06f, 0.05f, {3, 0.01f, false}},  // "…" is three
      {"abc", 0, 0.01f, 0.05f, {0, 0.01f, false}},
      {"abc", 1, 0, 0, {3, 0, true}},  // a letter time of 0 shows the rest at once
      {"abc", 1, 5, inf, {1, 5, false}},
      {"abc", 1, 5, nan, {1, 5, false}},
      {"abc", 1, 5, -0.05f, {1, 5, false}},
      {"", 0, 0.2f, 0.05f, {0, 0.2f, true}},
  };
  for (const auto& c : cases) {
    const RevealStepResult got = reveal_step(c.line, c.shown, c.timer, c.letter);
    // Several cases share the line "abc", so the letter time is printed too, to tell them apart.
    EXPECT_EQ(got.shown, c.expected.shown) << c.line << " " << c.letter;
    EXPECT_NEAR(got.timer, c.expected.timer, 1e-6) << c.line << " " << c.letter;
    EXPECT_EQ(got.complete, c.expected.complete) << c.line << " " << c.letter;
  }
}

}  // namespace
}  // namespace quillon
