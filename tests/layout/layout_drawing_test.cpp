/*
 * Draws dialog boxes onto a RecordingCanvas and compares the recorded rectangles, outlines and
 * texts with positions worked out by hand. Layout text goes through parse_layout, its parameter
 * names get values in a SceneSettings, and draw_layout looks the names up, scales them by the unit
 * and draws. Recorded calls pile up until take_calls, so a test that draws more than once has to
 * clear them in between. Other tests call the lookup, the built-in box, the name tag and the
 * stacking of boxes directly.
 */
#include "layout/layout_drawing.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "canvas/recording_canvas.hpp"
#include "support/glyph_ink.hpp"

namespace quillon {
namespace {

// Canvas lengths per layout unit: a width of 10 is drawn 500 wide, and the 800 by 450 canvas below
// measures 16 by 9 units.
constexpr float kUnit = 50;

// With a character the value holds for that speaker alone; without one it is found whoever speaks.
void set_number(SceneSettings& scene, std::string name, float value,
                std::optional<std::string> character = std::nullopt) {
  scene.apply(SettingChange{SettingKey{CustomNumberKey{std::move(name)}, std::move(character)},
                            SettingData{value}},
              SettingLevel::configuration);
}

// Colours and numbers are looked up separately, so one name can be defined as one kind and still
// be undefined as the other.
void set_color(SceneSettings& scene, std::string name, std::uint32_t abgr) {
  scene.apply(SettingChange{SettingKey{CustomColorKey{std::move(name)}, std::nullopt},
                            SettingData{Color{abgr}}},
              SettingLevel::configuration);
}

class LayoutDrawingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Creation can fail, so it happens here, where a failed assertion ends the test before its
    // body runs, and not in a constructor.
    auto created = RecordingCanvas::create({800, 450});
    ASSERT_TRUE(created) << created.error();
    canvas_.emplace(std::move(*created));
  }
  RecordingCanvas& canvas() { return *canvas_; }

  template <typename Call>
  std::vector<Call> recorded() const {
    // Calls of one kind keep their drawing order, so fills[1] and texts[1] can be matched as parts
    // of the same box as long as no earlier box left one of them out.
    return canvas_->calls_of<Call>();
  }

  std::optional<RecordingCanvas> canvas_;
  SceneSettings scene_;
  // Shared by parsing and drawing: an empty list after draw_layout also shows that the layout text
  // was accepted.
  CollectedDiagnostics diagnostics_;
};

TEST_F(LayoutDrawingTest, AnElementOfOnlyANameDrawsNothingVisible) {
  // No size, position, colour or text size is given. Empty parameter names resolve to zero without
  // a warning, which is why the diagnostics must stay empty at the end.
  const DialogLayout layout = parse_layout("## Name\ntext name\n", diagnostics_);
  const std::string_view lines[] = {"Hello there."};
  draw_layout(canvas(), layout, scene_, "Ann", kUnit, BoxText{.lines = lines, .name = "Ann"},
              diagnostics_);
  // The calls themselves are allowed as long as they leave no ink: text of size 0, a fill without
  // area, an outline of width 0. Any other kind of call fails the test.
  for (const DrawCall& call : canvas().calls()) {
    if (const auto* text = std::get_if<recorded::Text>(&call)) {
      EXPECT_EQ(text->style.size, 0);
    } else if (const auto* fill = std::get_if<recorded::FillRoundedRect>(&call)) {
      // The product is zero as soon as either side is, so it does not matter which of them
      // collapsed.
      EXPECT_EQ(fill->rect.width * fill->rect.height, 0);
    } else if (const auto* stroke = std::get_if<recorded::StrokeRoundedRect>(&call)) {
      EXPECT_EQ(stroke->line_width, 0);
    } else {
      ADD_FAILURE() << "unexpected call " << call.index();
    }
  }
  EXPECT_TRUE(diagnostics_.lines.empty());
}

TEST_F(LayoutDrawingTest, ElementsAreDrawnFromTheirParameters) {
  // Four elements cover the cases: a content box of given size, a name as wide as its text that
  // hides when there is no name, a name in a box of fixed width without a line width, and content
  // with an automatic width, which has no name to take a width from.
  const DialogLayout layout = parse_layout(R"(## Box
size box-width box-height
position box-x box-y
corner corner
line-width line
fill box-fill
stroke box-stroke
text-size box-text
## Name, as wide as the name
size auto name-height
position name-x name-y
corner corner
line-width line
fill name-fill
stroke name-stroke
text-size name-text
text name
visible when-name
## Fixed name
size name-width name-height
position name-x name-y
corner corner
text-size name-text
stroke name-stroke
fill name-fill
text name
## No width
size auto box-height
position box-x box-y
fill box-fill
)",
                                           diagnostics_);
  ASSERT_TRUE(diagnostics_.lines.empty());
  for (const auto& [name, value] : std::vector<std::pair<std::string, float>>{{"box-width", 10},
                                                                              {"box-height", 2},
                                                                              {"box-x", 0},
                                                                              {"box-y", 3},
                                                                              {"corner", 0.2f},
                                                                              {"line", 0.04f},
                                                                              {"box-text", 0.4f},
                                                                              {"name-height", 0.5f},
                                                                              {"name-x", -4},
                                                                              {"name-y", 2},
                                                                              {"name-text", 0.3f},
                                                                              {"name-width", 3}}) {
    set_number(scene_, name, value);
  }
  set_color(scene_, "box-fill", 0xff102030);
  set_color(scene_, "box-stroke", 0xffe0e0e0);
  set_color(scene_, "name-fill", 0xff302010);
  set_color(scene_, "name-stroke", 0xff00ffff);
  const std::string_view lines[] = {"A line."};
  // The speaker is used for looking up parameters, while the name to show comes separately in
  // BoxText.
  draw_layout(canvas(), layout, scene_, "Ann", kUnit, BoxText{.lines = lines, .name = "Ann"},
              diagnostics_);
  EXPECT_TRUE(diagnostics_.lines.empty());

  const auto fills = recorded<recorded::FillRoundedRect>();
  const auto strokes = recorded<recorded::StrokeRoundedRect>();
  const auto texts = recorded<recorded::Text>();
  // The auto-width content box has no area: three boxes, two outlined (the fixed name has no
  // line width).
  ASSERT_EQ(fills.size(), 3u);
  ASSERT_EQ(strokes.size(), 2u);
  // The box without width draws no text either: one line of content and two names.
  ASSERT_EQ(texts.size(), 3u);
  // A position is the centre of its box. Here x is 0 * 50 - 500 / 2 = -250, the top is 3 * 50 -
  // 100 / 2 = 100, and the radius is 0.2 * 50 = 10.
  EXPECT_EQ(fills[0], (recorded::FillRoundedRect{{-250, 100, 500, 100}, 10, Color{0xff102030}}));
  EXPECT_EQ(strokes[0].line_width, 2);
  EXPECT_EQ(strokes[0].color, Color{0xffe0e0e0});
  EXPECT_EQ(texts[0].text, "A line.");
  // Text takes the stroke colour of its element, not a colour of its own.
  EXPECT_EQ(texts[0].style.color, Color{0xffe0e0e0});
  EXPECT_FLOAT_EQ(texts[0].style.size, 20);
  // The text starts one corner radius, here 10, inside the left edge.
  EXPECT_FLOAT_EQ(texts[0].at.x, -250 + 10);
  EXPECT_FLOAT_EQ(texts[0].at.y, 100 + 10 + 10);

  // Measured on the same canvas at the size drawn, 0.3 * 50 = 15, so the expected width does not
  // depend on numbers copied from the font.
  const float advance = canvas().measure_text(FontSlot::default_regular, 15, "Ann");
  // An automatic width is the text plus 5 on either side, half of the corner radius of 10.
  const float auto_width = advance + 10;
  EXPECT_FLOAT_EQ(fills[1].rect.width, auto_width);
  // The automatic box is still centred on its position, -4 * 50 = -200, so a longer name grows to
  // both sides. Vertically it is 0.5 * 50 = 25 high around 2 * 50 = 100, which puts its top at
  // 87.5.
  EXPECT_FLOAT_EQ(fills[1].rect.x, -200 - auto_width / 2);
  EXPECT_FLOAT_EQ(fills[1].rect.y, 100 - 12.5f);
  // Half of the configured 0.2 * 50 = 10: an automatic box is drawn with the smaller radius that
  // also pads its text.
  EXPECT_EQ(fills[1].radius, 5);
  EXPECT_EQ(fills[1].color, Color{0xff302010});
  EXPECT_EQ(strokes[1].color, Color{0xff00ffff});
  EXPECT_EQ(texts[1].text, "Ann");
  EXPECT_EQ(texts[1].style.font, FontSlot::default_regular);
  EXPECT_EQ(texts[1].style.color, Color{0xff00ffff});
  EXPECT_FLOAT_EQ(texts[1].at.x, fills[1].rect.x + 5);  // r / 2 inside an automatic box
  EXPECT_FLOAT_EQ(texts[1].at.y, 100);  // centred on y between ascender and descender
  EXPECT_EQ(texts[1].style.align, (TextAlign{HorizontalAlign::left, VerticalAlign::middle}));
  // The fixed box keeps its 3 * 50 = 150 whatever the name is. Its left edge is at -200 - 75 =
  // -275, and the text starts at -265.
  EXPECT_FLOAT_EQ(fills[2].rect.width, 150);
  EXPECT_FLOAT_EQ(texts[2].at.x, -200 - 75 + 10);  // r inside a box of given width

  // Narration, and a speaker whose display name is empty: the when-name element is hidden.
  scene_.apply(SettingChange{SettingKey{DisplayNameKey{}, "Bob"}, SettingData{std::string()}},
               SettingLevel::configuration);
  for (std::string_view speaker : {"", "Bob"}) {
    // Drops the calls of the previous drawing, so that the counts below belong to this speaker
    // alone.
    canvas().take_calls();
    draw_layout(canvas(), layout, scene_, speaker, kUnit,
                BoxText{.lines = lines, .name = scene_.shown_name(speaker)}, diagnostics_);
    // The content box and the fixed name's box remain. The latter has no when-name rule, so it is
    // still filled, but with an empty name it adds no text, which leaves the one line of content.
    EXPECT_EQ(recorded<recorded::FillRoundedRect>().size(), 2u) << speaker;
    EXPECT_EQ(recorded<recorded::Text>().size(), 1u) << speaker;
  }
}

TEST_F(LayoutDrawingTest, ParametersResolveWithThePrefixFirst) {
  // Defined as a number on purpose: the last check of this test asks for it as a colour and must
  // not find it.
  set_number(scene_, "dialog-fill", 1);
  set_number(scene_, "dialog-size", 2);
  set_number(scene_, "choice-size", 3);
  set_number(scene_, "choice-width", 4);
  // Bound to Ann, so the same name resolves to 5 when she speaks and is undefined in narration.
  set_number(scene_, "mood", 5, "Ann");
  set_color(scene_, "dialog-stroke", 0xff0000ff);
  set_color(scene_, "choice-stroke", 0xff00ff00);
  // With a prefix, the part of the name before the "-" is exchanged for it, so "dialog-size" under
  // "choice" is first looked up as "choice-size" and gives 3. The name as written is the fallback,
  // and it is also the one the message reports when neither exists. An empty name is a property
  // left out of the layout: zero, and no message.
  const struct {
    std::string_view name;
    std::string_view prefix;
    std::string_view speaker;
    float expected;
    std::string_view message;
  } cases[] = {
      {"dialog-fill", "choice", "", 1, ""},  // no choice-fill: the name itself
      {"dialog-size", "choice", "", 3, ""},
      {"dialog-size", "", "", 2, ""},
      {"width", "choice", "", 4, ""},  // no '-': the whole name after the prefix
      {"mood", "", "Ann", 5, ""},
      {"mood", "", "", 0, "Undefined number parameter: mood"},
      {"dialog-gone", "choice", "", 0, "Undefined number parameter: dialog-gone"},
      {"", "choice", "", 0, ""},
  };
  for (const auto& c : cases) {
    // Each case must account for its own messages, so those of the case before are removed.
    diagnostics_.lines.clear();
    EXPECT_EQ(resolve_number(scene_, c.name, c.speaker, c.prefix, diagnostics_), c.expected)
        << c.name;
    EXPECT_EQ(diagnostics_.lines, c.message.empty()
                                      ? std::vector<std::string>{}
                                      : std::vector<std::string>{std::string(c.message)})
        << c.name;
  }
  diagnostics_.lines.clear();
  EXPECT_EQ(resolve_color(scene_, "dialog-stroke", "", "choice", diagnostics_), Color{0xff00ff00});
  EXPECT_EQ(resolve_color(scene_, "dialog-stroke", "", "", diagnostics_), Color{0xff0000ff});
  // An empty colour name and an undefined one both give 0xff000000; the difference is that the
  // undefined one is reported.
  EXPECT_EQ(resolve_color(scene_, "", "", "", diagnostics_), Color{0xff000000});
  EXPECT_TRUE(diagnostics_.lines.empty());
  EXPECT_EQ(resolve_color(scene_, "dialog-fill", "", "", diagnostics_), Color{0xff000000});
  EXPECT_EQ(diagnostics_.lines, std::vector<std::string>{"Undefined color parameter: dialog-fill"});
}

TEST_F(LayoutDrawingTest, ContentMetricsTakeTheFirstContentAndNameElements) {
  // The name element stands before the content to show that each is searched for separately. The
  // second content element refers to "other", which is 9, so a result taken from the wrong element
  // would show up in the numbers.
  const DialogLayout layout = parse_layout(R"(## Name
text name
text-size dialog-name
## Text
size dialog-width auto
position dialog-x dialog-y
corner dialog-corner
line-width dialog-line
text-size dialog-text
## Second text
size other other
)",
                                           diagnostics_);
  for (const auto& [name, value] :
       std::vector<std::pair<std::string, float>>{{"dialog-width", 10},
                                                  {"choice-width", 7},
                                                  {"dialog-x", 1},
                                                  {"dialog-y", 2},
                                                  {"dialog-corner", 0.3f},
                                                  {"dialog-line", 0.05f},
                                                  {"dialog-text", 0.4f},
                                                  {"choice-text", 0.25f},
                                                  {"dialog-name", 0.2f},
                                                  {"other", 9}}) {
    set_number(scene_, name, value);
  }
  // The values are position, size, corner, line and text size of the first content element, then
  // the text size of the first name element. The automatic height is reported as 0.
  EXPECT_EQ(content_metrics(layout, scene_, "", "", diagnostics_),
            (ContentMetrics{1, 2, 10, 0, 0.3f, 0.05f, 0.4f, 0.2f}));
  // Only choice-width and choice-text are defined, so just those two change, to 7 and 0.25. The
  // rest falls back to the dialog names.
  EXPECT_EQ(content_metrics(layout, scene_, "", "choice", diagnostics_),
            (ContentMetrics{1, 2, 7, 0, 0.3f, 0.05f, 0.25f, 0.2f}));
  EXPECT_TRUE(diagnostics_.lines.empty());
  const DialogLayout names_only = parse_layout("## Name\ntext name\n", diagnostics_);
  // Without a content element there is nothing to measure, and the caller gets no metrics instead
  // of zeros.
  EXPECT_EQ(content_metrics(names_only, scene_, "", "", diagnostics_), std::nullopt);
}

TEST_F(LayoutDrawingTest, TheDefaultBoxCarriesANameTagOnItsTopEdge) {
  // Nothing was set in this scene, so this is the built-in main box, and the numbers below pin its
  // defaults.
  const LayoutBox box = scene_.layout_box(LayoutBoxName::main, "");
  // Four different colours, so that a line and a fill, or the text box and the tag, cannot be
  // exchanged unnoticed.
  const ColorSet colors{Color{0xff0000ff}, Color{0xff202020}, Color{0xff00ff00}, Color{0xff404040}};
  const std::string_view lines[] = {"Narration."};
  draw_default_box(canvas(), box, colors, kUnit, BoxText{.lines = lines, .name = "Ann"});
  const auto fills = recorded<recorded::FillRoundedRect>();
  const auto strokes = recorded<recorded::StrokeRoundedRect>();
  const auto texts = recorded<recorded::Text>();
  ASSERT_EQ(fills.size(), 2u);
  ASSERT_EQ(strokes.size(), 2u);
  ASSERT_EQ(texts.size(), 2u);
  // In units the box is 12 by 2 around (0, 3), with a corner of 0.25 and an outline of 1/64.
  EXPECT_EQ(fills[0], (recorded::FillRoundedRect{{-300, 100, 600, 100}, 12.5f, colors.text_fill}));
  EXPECT_EQ(strokes[0], (recorded::StrokeRoundedRect{
                            {-300, 100, 600, 100}, 12.5f, 50.0f / 64, colors.text_line}));
  EXPECT_EQ(texts[0].style.color, colors.text_line);
  EXPECT_FLOAT_EQ(texts[0].at.x, -287.5f);

  // The tag's text is a sixth of a unit high. One and a half times that gives the tag its height
  // of 12.5.
  const float name_size = 50.0f / 6;
  const float advance = canvas().measure_text(FontSlot::default_regular, name_size, "Ann");
  // The tag starts where the straight part of the top edge does, one corner radius of 12.5 in from
  // -300. Its height is halved around that edge, so its top is 6.25 above y 100.
  EXPECT_FLOAT_EQ(fills[1].rect.x, -287.5f);
  EXPECT_FLOAT_EQ(fills[1].rect.y, 100 - 6.25f);
  // Padding of 6.25 on either side of the name, the same amount as the tag's radius, so the text
  // begins where the rounding ends.
  EXPECT_FLOAT_EQ(fills[1].rect.width, advance + 12.5f);
  EXPECT_FLOAT_EQ(fills[1].rect.height, 12.5f);
  EXPECT_FLOAT_EQ(fills[1].radius, 6.25f);
  EXPECT_EQ(fills[1].color, colors.name_fill);
  EXPECT_EQ(strokes[1].color, colors.name_line);
  EXPECT_EQ(texts[1].text, "Ann");
  EXPECT_FLOAT_EQ(texts[1].style.size, name_size);
  EXPECT_EQ(texts[1].style.color, colors.name_line);
  // With middle alignment the point lies on the box's top edge itself, which keeps the name
  // centred on the line.
  EXPECT_EQ(texts[1].at, (Point{-287.5f + 6.25f, 100}));
  EXPECT_EQ(texts[1].style.align, (TextAlign{HorizontalAlign::left, VerticalAlign::middle}));

  // Narration has no tag.
  canvas().take_calls();
  draw_default_box(canvas(), box, colors, kUnit, BoxText{.lines = lines});
  EXPECT_EQ(recorded<recorded::FillRoundedRect>().size(), 1u);
}

// Every pill a name or title is drawn in holds its text: no glyph touches or crosses the
// outline, with capitals, accents and descenders, in the default box's tag, a layout's name
// element (the demo's numbers) and a menu title's pill.
TEST(NamePills, NoGlyphLeavesItsPill) {
  // Hides the file's unit of 50 inside this test. The canvas grows with it, 3200 by 1800, and so
  // still measures 16 by 9 units.
  constexpr float kUnit = 200;  // large, so that whole-pixel glyph boxes are close to the ink
  auto created = RecordingCanvas::create({3200, 1800});
  ASSERT_TRUE(created) << created.error();
  RecordingCanvas& canvas = *created;
  SceneSettings scene;
  CollectedDiagnostics diagnostics;
  // Fill and stroke are left out, which gives a default colour without a warning. Only the
  // geometry matters here.
  const DialogLayout layout = parse_layout(R"(## name
text name
position name-x name-y
size auto name-height
corner name-corner
line-width line
text-size tag-size
)",
                                           diagnostics);
  for (const auto& [name, value] : std::vector<std::pair<std::string, float>>{{"name-x", -5},
                                                                              {"name-y", 1.75f},
                                                                              {"name-height", 0.5f},
                                                                              {"name-corner", 0.4f},
                                                                              {"line", 0.03f},
                                                                              {"tag-size", 0.3f}}) {
    set_number(scene, name, value);
  }
  const ColorSet colors{Color{0xff0000ff}, Color{0xff202020}, Color{0xff00ff00}, Color{0xff404040}};
  const LayoutBox main = scene.layout_box(LayoutBoxName::main, "");
  const LayoutBox menu = scene.layout_box(LayoutBoxName::menu, "");
  const std::string_view lines[] = {"A line."};
  // The drawing functions hold references to the locals above, so canvas, scene and layout have to
  // outlive this table. Each one takes just the name, which lets a single loop check all the pills
  // alike.
  const struct {
    const char* what;
    std::function<void(std::string_view)> draw;
  } pills[] = {
      {"default box tag",
       [&](std::string_view name) {
         draw_default_box(canvas, main, colors, kUnit, BoxText{.lines = lines, .name = name});
       }},
      {"layout name element",
       [&](std::string_view name) {
         // The speaker is empty, yet the name is drawn, because visibility was not limited and the
         // text comes from BoxText.
         draw_layout(canvas, layout, scene, "", kUnit, BoxText{.lines = lines, .name = name},
                     diagnostics);
       }},
      {"menu title",
       [&](std::string_view name) {
         // The tag is drawn without a box behind it. Its height is 1.5 times the text size, the
         // same ratio as the default box's tag has, while left and top are free choices that do
         // not affect whether the text fits.
         draw_name_tag(canvas,
                       {.left = -4,
                        .top = -1,
                        .height = 1.5f * menu.name_size,
                        .corner = menu.corner,
                        .name_size = menu.name_size,
                        .line = menu.line},
                       name, colors.name_line, colors.name_fill, kUnit);
       }},
  };
  for (const auto& pill : pills) {
    // The ring and the acute accent reach above plain capitals, and "y", "g" and "Q" reach below
    // the baseline, so both edges of the pill are tested.
    for (std::string_view name : {"Ann", "Tom Ashby", "Åsa Jégou-Quigley", "Settings"}) {
      // Without this, back() could return a call left from an earlier pill when the current one
      // drew nothing.
      canvas.take_calls();
      pill.draw(name);
      // The pill is the last box drawn, its text the last text.
      const auto fills = canvas.calls_of<recorded::FillRoundedRect>();
      const auto strokes = canvas.calls_of<recorded::StrokeRoundedRect>();
      const auto texts = canvas.calls_of<recorded::Text>();
      // Protects the back() calls below, which are undefined on an empty vector.
      ASSERT_FALSE(fills.empty() || strokes.empty() || texts.empty()) << pill.what;
      ASSERT_EQ(texts.back().text, name) << pill.what;
      // The outline has to follow the fill exactly; otherwise a glyph could be inside one and
      // outside the other.
      ASSERT_EQ(strokes.back().rect, fills.back().rect) << pill.what;
      // The outline has a thickness, so the room for glyphs is smaller than the pill's rectangle.
      const Rect inner =
          test_support::inside_outline(strokes.back().rect, strokes.back().line_width);
      for (const Rect& glyph : test_support::glyph_ink(canvas, texts.back())) {
        EXPECT_TRUE(test_support::strictly_inside(glyph, inner))
            << pill.what << ", " << name << ": a glyph at y " << glyph.y << " to "
            << glyph.y + glyph.height << " in a pill from " << inner.y << " to "
            << inner.y + inner.height;
      }
    }
  }
  // Checked once at the end: a parameter missing from the list above would have resolved to zero,
  // and the pill would have been tested with the wrong size.
  EXPECT_TRUE(diagnostics.lines.empty());
}

TEST(BoxStacking, CentredOnTheBoxAndHitInclusively) {
  const LayoutBox box{.hor = 1, .ver = -4, .width = 8, .height = 0.5f};
  // The last argument is the distance between centres, not the gap between boxes. Three boxes at
  // distance 1 around -4 are centred at -5, -4 and -3, although each is just 0.5 high.
  const auto stacked = stack_boxes(box, 3, 1);
  ASSERT_EQ(stacked.size(), 3u);
  EXPECT_EQ(stacked[0].ver, -5);
  EXPECT_EQ(stacked[1].ver, -4);
  EXPECT_EQ(stacked[2].ver, -3);
  EXPECT_EQ(stacked[2].hor, 1);
  // An even count has no box on the original centre: two boxes lie half a step either side, at
  // -4.5 and -3.5.
  EXPECT_EQ(stack_boxes(box, 2, 1)[0].ver, -4.5f);
  // A single box comes back unchanged, and a count of zero gives an empty list.
  EXPECT_EQ(stack_boxes(box, 1, 1)[0], box);
  EXPECT_TRUE(stack_boxes(box, 0, 1).empty());

  // Points are in layout units like the box, which spans -3 to 5 across and -4.25 to -3.75 down.
  // Points on the right edge and on a corner count as inside, while those 0.01 or 0.05 beyond an
  // edge do not.
  const struct {
    Point point;
    bool inside;
  } cases[] = {{{1, -4}, true},      {{5, -4}, true},     {{-3, -3.75f}, true},
               {{5.01f, -4}, false}, {{1, -3.7f}, false}, {{1, -4.3f}, false}};
  for (const auto& c : cases) {
    EXPECT_EQ(hit_test(box, c.point), c.inside) << c.point.x << "," << c.point.y;
  }
}

}  // namespace
}  // namespace quillon
