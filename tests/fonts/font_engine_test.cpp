// Measuring and breaking text with the built-in fonts: shaped advances with kerning, Unicode
// line breaking by width, and fonts that are not fonts.
#include "fonts/font_engine.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fonts/embedded_fonts.hpp"

namespace quillon {
namespace {

class FontEngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto created = FontEngine::with_builtin_fonts();
    ASSERT_TRUE(created) << created.error();
    fonts_.emplace(std::move(*created));
  }
  FontEngine& fonts() { return *fonts_; }

  // The widths at which a text breaks after `bytes` bytes, by the engine's own measure.
  float width_of(std::string_view text, FontSlot slot = FontSlot::default_regular,
                 float size = 20) {
    return fonts().measure(slot, size, text);
  }

  std::optional<FontEngine> fonts_;
};

TEST_F(FontEngineTest, AdvancesAreShapedWithKerning) {
  const float a = width_of("A"), v = width_of("V"), av = width_of("AV");
  EXPECT_GT(a, 5);
  EXPECT_LT(av, a + v - 0.5f) << "the AV pair is kerned";
  // Without a kerning pair the advances add up.
  EXPECT_FLOAT_EQ(width_of("ll"), 2 * width_of("l"));
  // Advances scale linearly with the size.
  EXPECT_FLOAT_EQ(fonts().measure(FontSlot::default_regular, 40, "Quillon"),
                  2 * width_of("Quillon"));
  // Mono: every character the same advance, 0.602 em in DejaVu Sans Mono.
  EXPECT_FLOAT_EQ(width_of("iiii", FontSlot::mono), width_of("WWWW", FontSlot::mono));
  EXPECT_NEAR(width_of("i", FontSlot::mono, 100), 60.2f, 0.05f);
  // Bold is wider than regular.
  EXPECT_GT(width_of("Quillon", FontSlot::default_bold), width_of("Quillon"));
  EXPECT_EQ(width_of(""), 0);
  EXPECT_EQ(fonts().measure(FontSlot::default_regular, 0, "abc"), 0);
}

TEST_F(FontEngineTest, MetricsComeFromTheFont) {
  const FontMetrics m = fonts().metrics(FontSlot::default_regular, 100);
  // DejaVu Sans: ascender 1901, descender -483 of 2048 units per em.
  EXPECT_NEAR(m.ascender, 92.8f, 0.1f);
  EXPECT_NEAR(m.descender, -23.6f, 0.1f);
  EXPECT_GT(m.line_height, m.ascender - m.descender - 0.5f);
}

TEST_F(FontEngineTest, BreaksOnlyWhereLineBreakingAllows) {
  const std::string paragraph = "The quick brown fox jumps over the lazy dog.";
  const struct {
    std::string fits;  // the prefix that must fit; the next word must not
  } cases[] = {
      {"The "}, {"The quick "}, {"The quick brown fox "}, {"The quick brown fox jumps over "}};
  for (const auto& c : cases) {
    // Wide enough for the prefix without its trailing space, too narrow for one more word.
    const float width = width_of(std::string_view(c.fits).substr(0, c.fits.size() - 1)) + 0.5f;
    EXPECT_EQ(fonts().break_text(FontSlot::default_regular, 20, paragraph, width), c.fits.size())
        << c.fits;
  }
  // Everything fits: the whole length; nothing fits: 0 (never part of a word).
  EXPECT_EQ(fonts().break_text(FontSlot::default_regular, 20, paragraph, 10000), paragraph.size());
  EXPECT_EQ(fonts().break_text(FontSlot::default_regular, 20, paragraph, width_of("Th")), 0u);
  EXPECT_EQ(fonts().break_text(FontSlot::default_regular, 20, paragraph, 0), 0u);
  EXPECT_EQ(fonts().break_text(FontSlot::default_regular, 20, "", 100), 0u);

  // At every width the count ends at a word boundary and what it keeps fits.
  for (float width = 5; width < width_of(paragraph) + 5; width += 7) {
    const std::size_t n = fonts().break_text(FontSlot::default_regular, 20, paragraph, width);
    if (n == 0 || n == paragraph.size()) continue;
    EXPECT_EQ(paragraph[n - 1], ' ') << width;
    EXPECT_LE(width_of(std::string_view(paragraph).substr(0, n - 1)), width + 0.01f);
  }
}

TEST_F(FontEngineTest, BreakingFollowsUnicodeRules) {
  const auto breaks_after = [&](std::string_view text, std::string_view first) {
    const float width = width_of(first) + 0.5f;
    return fonts().break_text(FontSlot::default_regular, 20, text, width);
  };
  // A hyphen allows a break after it; a no-break space does not.
  EXPECT_EQ(breaks_after("well-known words", "well-"), 5u);
  EXPECT_EQ(breaks_after("ten\u00A0kilos more", "ten\u00A0kilo"), 0u);
  // A line feed ends the line even when more would fit.
  EXPECT_EQ(fonts().break_text(FontSlot::default_regular, 20, "one\ntwo", 1000), 4u);
  // Multi-byte text is counted in bytes and broken between words.
  const std::string umlauts = "Grüße aus Köln";
  EXPECT_EQ(breaks_after(umlauts, "Grüße aus"), std::string("Grüße aus ").size());
  // Leading white space counts as a piece of its own that takes no width.
  EXPECT_EQ(fonts().break_text(FontSlot::default_regular, 20, "   lengthy", 1), 3u);
}

TEST_F(FontEngineTest, BreakOpportunitiesAreTheOnesLinesEndAt) {
  using B = BreakOpportunity;
  const struct {
    std::string text;
    std::vector<BreakOpportunity> expected;
  } cases[] = {
      {"one two", {B{4, false}, B{7, false}}},
      {"well-known", {B{5, false}, B{10, false}}},
      {"ten\u00A0kilos", {B{std::string("ten\u00A0kilos").size(), false}}},
      {"one\ntwo", {B{4, true}, B{7, false}}},
      {"Grüße aus",
       {B{std::string("Grüße ").size(), false}, B{std::string("Grüße aus").size(), false}}},
      {"", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(fonts().break_opportunities(c.text), c.expected) << c.text;
}

// The lines a caller gets by asking break_text for the rest after every line, stopping where
// nothing fits.
std::vector<LineRange> lines_by_break_text(FontEngine& fonts, FontSlot slot, float size,
                                           std::string_view text, float width) {
  std::vector<LineRange> lines;
  std::size_t first = 0;
  while (first < text.size()) {
    const std::string_view rest = text.substr(first);
    const std::size_t n = fonts.break_text(slot, size, rest, width);
    if (n == 0) break;
    std::size_t end = n;
    while (end > 0 && (rest[end - 1] == ' ' || rest[end - 1] == '\n')) --end;
    lines.push_back({first, first + n, fonts.measure(slot, size, rest.substr(0, end))});
    first += n;
  }
  return lines;
}

TEST_F(FontEngineTest, BreakLinesGivesTheLinesOfRepeatedBreakText) {
  const struct {
    FontSlot slot;
    std::string text;
  } texts[] = {
      {FontSlot::default_regular, "The quick brown fox jumps over the lazy dog."},
      {FontSlot::default_regular, "One line.\nAnother, a little longer.\n\nAfter a blank one."},
      {FontSlot::default_bold, "Grüße aus Köln, well-known words and ten\u00A0kilos more"},
      {FontSlot::mono, "   leading spaces, then  two  spaces between words  "},
      // A word wider than most widths: the lines stop before it.
      {FontSlot::default_italic, "Short words then Pneumonoultramicroscopicsilicovolcanoconiosis"},
      {FontSlot::default_regular, "ends with a line feed\n"},
  };
  for (const auto& t : texts) {
    for (float width : {0.f, 30.f, 61.f, 95.f, 140.f, 222.f, 400.f, 10000.f}) {
      const auto expected = lines_by_break_text(fonts(), t.slot, 20, t.text, width);
      const auto lines = fonts().break_lines(t.slot, 20, t.text, width);
      ASSERT_EQ(lines.size(), expected.size()) << t.text << " at " << width;
      for (std::size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i].first, expected[i].first) << t.text << " at " << width;
        EXPECT_EQ(lines[i].end, expected[i].end) << t.text << " at " << width;
        EXPECT_NEAR(lines[i].width, expected[i].width, 0.01f) << t.text << " at " << width;
      }
    }
  }
  // The cases that decide the shape of the result, spelled out.
  const std::string feeds = "one\ntwo";
  EXPECT_EQ(fonts().break_lines(FontSlot::default_regular, 20, feeds, 1000),
            (std::vector<LineRange>{{0, 4, width_of("one")}, {4, 7, width_of("two")}}));
  const std::string wide = "a Pneumonoultramicroscopic b";
  const auto stopped = fonts().break_lines(FontSlot::default_regular, 20, wide, width_of("a b"));
  ASSERT_EQ(stopped.size(), 1u);
  EXPECT_EQ(stopped[0].end, 2u);  // the rest is not laid out
  EXPECT_TRUE(fonts().break_lines(FontSlot::default_regular, 20, "", 100).empty());
}

TEST_F(FontEngineTest, RejectsWhatIsNotAFont) {
  auto engine = FontEngine::create();
  ASSERT_TRUE(engine);
  const std::string text = "plain text, not a font at all, long enough to be looked at";
  const auto rejected =
      engine->add_font(FontSlot::mono, std::vector<unsigned char>(text.begin(), text.end()));
  ASSERT_FALSE(rejected);
  EXPECT_FALSE(rejected.error().empty());
  EXPECT_FALSE(engine->has_font(FontSlot::mono));
  EXPECT_FALSE(engine->add_font(FontSlot::mono, std::vector<unsigned char>{}));
  // A rejected font leaves the slot's font in place.
  ASSERT_TRUE(engine->add_font(FontSlot::mono, embedded_fonts()[4].bytes));
  EXPECT_FALSE(
      engine->add_font(FontSlot::mono, std::vector<unsigned char>(text.begin(), text.end())));
  EXPECT_NEAR(engine->measure(FontSlot::mono, 100, "i"), 60.2f, 0.05f);
  // A device named as a font file is refused, not read without end.
  const auto device = engine->add_font_file(FontSlot::mono, "/dev/zero");
  ASSERT_FALSE(device);
  EXPECT_EQ(device.error(), "Is a character device");
  EXPECT_NEAR(engine->measure(FontSlot::mono, 100, "i"), 60.2f, 0.05f);
}

TEST_F(FontEngineTest, RasterisesGlyphsAtTheDrawnSize) {
  const ShapedText shaped = fonts().shape(FontSlot::default_regular, 20, "H");
  ASSERT_EQ(shaped.glyphs.size(), 1u);
  const GlyphBitmap small =
      fonts().rasterize(FontSlot::default_regular, shaped.glyphs[0].glyph, 20);
  const GlyphBitmap large =
      fonts().rasterize(FontSlot::default_regular, shaped.glyphs[0].glyph, 40);
  // A capital H of DejaVu Sans stands 0.729 em above the baseline.
  EXPECT_NEAR(small.top, 15, 1);
  EXPECT_NEAR(large.top, 29, 1);
  EXPECT_NEAR(large.height, 2 * small.height, 2);  // hinting rounds each size
  EXPECT_EQ(small.coverage.size(), static_cast<std::size_t>(small.width * small.height));
}

}  // namespace
}  // namespace quillon
