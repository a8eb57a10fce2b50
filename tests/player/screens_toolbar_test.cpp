#include <gtest/gtest.h>

#include <vector>

#include "canvas/recording_canvas.hpp"
#include "fonts/font_engine.hpp"
#include "player/screens/toolbar.hpp"

namespace quillon {
namespace {

// Every field given, so each case reads as one line.
ToolbarLook look(std::optional<std::size_t> hovered, std::optional<std::size_t> flash_button = {},
                 float flash_age = 0, bool auto_mode = false) {
  return {.hovered = hovered,
          .flash_button = flash_button,
          .flash_age = flash_age,
          .auto_mode = auto_mode};
}

void expect_rect_near(Rect actual, Rect expected) {
  EXPECT_NEAR(actual.x, expected.x, 1e-3f);
  EXPECT_NEAR(actual.y, expected.y, 1e-3f);
  EXPECT_NEAR(actual.width, expected.width, 1e-3f);
  EXPECT_NEAR(actual.height, expected.height, 1e-3f);
}

// unit 100, view 9 high: buttons 85 x 50, the bar from x0 = -382.5 and y0 = 400 (its bottom
// at 450, the view's bottom edge), margin 3.
TEST(ToolbarGeometry, FromUnitAndViewHeight) {
  const ToolbarGeometry g = toolbar_geometry(100, 9);
  EXPECT_FLOAT_EQ(g.button_width, 85);
  EXPECT_FLOAT_EQ(g.button_height, 50);
  EXPECT_FLOAT_EQ(g.left, -382.5f);
  EXPECT_FLOAT_EQ(g.top, 400);
  EXPECT_FLOAT_EQ(g.margin, 3);
}

TEST(ToolbarGeometry, HoverAtTheEdges) {
  const ToolbarGeometry g = toolbar_geometry(100, 9);
  const struct {
    Point pointer;
    std::optional<std::size_t> button;
  } cases[] = {
      {{-382.5f, 400}, 0},              // top-left corner
      {{-382.51f, 425}, std::nullopt},  // just left of the bar
      {{-297.6f, 450}, 0},              // bottom edge, just before the second button
      {{-297.5f, 425}, 1},              // the line between buttons belongs to the right one
      {{0, 425}, 4},                    // the centre is the Auto button
      {{382.4f, 450}, 8},               // bottom-right corner of the last button
      {{382.5f, 425}, std::nullopt},    // one past the last button
      {{0, 399.9f}, std::nullopt},      // above
      {{0, 450.1f}, std::nullopt},      // below
  };
  for (const auto& c : cases) {
    EXPECT_EQ(toolbar_button_at(g, c.pointer), c.button) << c.pointer.x << ", " << c.pointer.y;
  }
}

class ToolbarDrawing : public ::testing::Test {
 protected:
  void SetUp() override {
    auto created = RecordingCanvas::create({1600, 900});
    ASSERT_TRUE(created) << created.error();
    canvas_.emplace(std::move(*created));
    style_.set(StyleColor::toolbar_background, kBackground);
    style_.set(StyleColor::toolbar_text, kText);
    style_.set(StyleColor::toolbar_hover, kHover);
    style_.set(StyleColor::toolbar_active, kActive);
    style_.set(StyleColor::toolbar_active_text, kActiveText);
  }

  void draw(const ToolbarLook& state) {
    canvas_->take_calls();
    draw_toolbar(*canvas_, geometry_, state, style_);
  }
  // Highlights, after the background.
  std::vector<recorded::FillRoundedRect> highlights() const {
    auto fills = canvas_->calls_of<recorded::FillRoundedRect>();
    fills.erase(fills.begin());
    return fills;
  }
  Color icon_color(std::size_t button) const {
    for (const auto& text : canvas_->calls_of<recorded::Text>()) {
      if (text.text == kToolbarButtons[button].icon) return text.style.color;
    }
    ADD_FAILURE() << "no icon " << button;
    return {};
  }

  static constexpr Color kBackground = Color::from_rgba(10, 10, 10, 200);
  static constexpr Color kText = Color::from_rgba(201, 101, 51, 250);
  static constexpr Color kHover = Color::from_rgba(60, 60, 90, 255);
  static constexpr Color kActive = Color::from_rgba(30, 120, 40, 255);
  static constexpr Color kActiveText = Color::from_rgba(240, 250, 120, 255);
  static constexpr Color kWhite = Color::from_rgba(255, 255, 255, 255);

  std::optional<RecordingCanvas> canvas_;
  StyleSettings style_;
  ToolbarGeometry geometry_ = toolbar_geometry(100, 9);
};

TEST_F(ToolbarDrawing, BackgroundIconsAndShortcuts) {
  draw({});
  const auto fills = canvas_->calls_of<recorded::FillRoundedRect>();
  ASSERT_EQ(fills.size(), 1u);  // nothing highlighted
  expect_rect_near(fills[0].rect, {-385.5f, 400, 771, 53});
  EXPECT_FLOAT_EQ(fills[0].radius, 6);
  EXPECT_EQ(fills[0].color, kBackground);

  const auto texts = canvas_->calls_of<recorded::Text>();
  ASSERT_EQ(texts.size(), 18u);
  for (std::size_t i = 0; i < kToolbarButtonCount; ++i) {
    const auto& icon = texts[2 * i];
    const auto& shortcut = texts[2 * i + 1];
    const float x = -382.5f + (static_cast<float>(i) + 0.5f) * 85;
    EXPECT_EQ(icon.text, kToolbarButtons[i].icon);
    EXPECT_NEAR(icon.at.x, x, 1e-3f);
    EXPECT_NEAR(icon.at.y, 400 + 0.38f * 50, 1e-3f);
    EXPECT_FLOAT_EQ(icon.style.size, 22);
    EXPECT_EQ(icon.style.align, (TextAlign{HorizontalAlign::center, VerticalAlign::middle}));
    EXPECT_EQ(icon.style.color, kText);
    EXPECT_EQ(icon.style.font, FontSlot::default_regular);
    EXPECT_EQ(shortcut.text, kToolbarButtons[i].shortcut);
    EXPECT_NEAR(shortcut.at.x, x, 1e-3f);
    EXPECT_NEAR(shortcut.at.y, 447, 1e-3f);
    EXPECT_FLOAT_EQ(shortcut.style.size, 10);
    EXPECT_EQ(shortcut.style.align, (TextAlign{HorizontalAlign::center, VerticalAlign::bottom}));
    EXPECT_EQ(shortcut.style.color, Color::from_rgba(100, 50, 25, 250));  // rgb halved
  }
}

TEST_F(ToolbarDrawing, HoveredButton) {
  draw(look(2));
  const auto marks = highlights();
  ASSERT_EQ(marks.size(), 1u);
  // Centred on button 2 (x = -170): 0.9 bw wide, from y0 + m, bh - 2m high.
  expect_rect_near(marks[0].rect, {-170 - 38.25f, 403, 76.5f, 44});
  EXPECT_FLOAT_EQ(marks[0].radius, 4);
  EXPECT_EQ(marks[0].color, kHover);
  EXPECT_EQ(icon_color(2), kWhite);
  EXPECT_EQ(icon_color(3), kText);
}

TEST_F(ToolbarDrawing, FlashFadesOverAThirdOfASecond) {
  const struct {
    float age;
    std::optional<std::uint8_t> alpha;  // none: no highlight left
  } cases[] = {{0, 180}, {0.15f, 90}, {0.29f, 6}, {0.3f, std::nullopt}, {1, std::nullopt}};
  for (const auto& c : cases) {
    draw(look(std::nullopt, 5, c.age));
    const auto marks = highlights();
    if (!c.alpha) {
      EXPECT_TRUE(marks.empty()) << c.age;
      continue;
    }
    ASSERT_EQ(marks.size(), 1u) << c.age;
    EXPECT_NEAR(marks[0].rect.x, -382.5f + 5.5f * 85 - 38.25f, 1e-3f);
    EXPECT_EQ(marks[0].color, Color::from_rgba(240, 250, 120, *c.alpha)) << c.age;
    EXPECT_EQ(icon_color(5), kText);
  }
  // Hovered while flashing: the icon turns white, the highlight stays the flash's.
  draw(look(5, 5, 0));
  EXPECT_EQ(highlights().at(0).color.a(), 180);
  EXPECT_EQ(icon_color(5), kWhite);
}

TEST_F(ToolbarDrawing, AutoButtonWhileAutoModeIsOn) {
  draw(look(4, std::nullopt, 0, true));
  ASSERT_EQ(highlights().size(), 1u);
  EXPECT_EQ(highlights()[0].color, kActive);  // before the hover state
  EXPECT_EQ(icon_color(4), kActiveText);

  // Flashing after the click that switched it on, then highlighted as switched on.
  draw(look(4, 4, 0.15f, true));
  EXPECT_EQ(highlights().at(0).color, Color::from_rgba(240, 250, 120, 90));
  EXPECT_EQ(icon_color(4), kActiveText);  // not white: the Auto button while on
  draw(look(std::nullopt, 4, 0.31f, true));
  EXPECT_EQ(highlights().at(0).color, kActive);

  // Auto mode lights only the Auto button.
  draw(look(std::nullopt, std::nullopt, 0, true));
  EXPECT_EQ(highlights().size(), 1u);
  EXPECT_EQ(icon_color(0), kText);
}

// A missing glyph would draw as a box: every toolbar text must be in the built-in font.
TEST(ToolbarGlyphs, EveryIconAndShortcutIsInTheDefaultFont) {
  auto fonts = FontEngine::with_builtin_fonts();
  ASSERT_TRUE(fonts) << fonts.error();
  std::vector<std::string_view> texts;
  for (const ToolbarButton& button : kToolbarButtons) texts.push_back(button.icon);
  for (const ToolbarButton& button : kToolbarButtons) texts.push_back(button.shortcut);
  texts.push_back("◀ 1.5× ▶");  // the settings rows' values
  for (const std::string_view text : texts) {
    const ShapedText shaped = fonts->shape(FontSlot::default_regular, 22, text);
    ASSERT_FALSE(shaped.glyphs.empty()) << text;
    for (const PlacedGlyph& glyph : shaped.glyphs) EXPECT_NE(glyph.glyph, 0u) << text;
  }
  // The check itself sees a missing glyph (U+10FFFD is in no font).
  const ShapedText missing = fonts->shape(FontSlot::default_regular, 22, "\U0010FFFD");
  ASSERT_FALSE(missing.glyphs.empty());
  EXPECT_EQ(missing.glyphs[0].glyph, 0u);
}

}  // namespace
}  // namespace quillon
