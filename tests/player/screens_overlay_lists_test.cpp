/*
 * Checks the rows that overlays show, the boxes they stack into and the drawing calls that result.
 * Row builders turn settings, characters, save slots and unsaved-progress variants into a label, a
 * value text and a disabled flag. The drawing tests then feed such rows to a canvas that records
 * its calls, and compare rectangles, texts and colours in pixels. Coordinates have their origin at
 * the window's centre, and one view unit is 100 pixels there.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "canvas/recording_canvas.hpp"
#include "player/screens/characters_overlay.hpp"
#include "player/screens/overlay_lists.hpp"
#include "player/screens/settings_overlay.hpp"
#include "player/screens/unsaved_overlay.hpp"
#include "support/scene_config.hpp"
#include "text/formatted_text.hpp"

namespace quillon {
namespace {

using test_support::set_config;

// View units are scaled to pixels in float arithmetic, so a product such as 0.35 x 100 may be off
// by a rounding error. The tolerance of a thousandth of a pixel absorbs that.
void expect_rect_near(Rect actual, Rect expected) {
  EXPECT_NEAR(actual.x, expected.x, 1e-3f);
  EXPECT_NEAR(actual.y, expected.y, 1e-3f);
  EXPECT_NEAR(actual.width, expected.width, 1e-3f);
  EXPECT_NEAR(actual.height, expected.height, 1e-3f);
}

void expect_point_near(Point actual, Point expected) {
  EXPECT_NEAR(actual.x, expected.x, 1e-3f);
  EXPECT_NEAR(actual.y, expected.y, 1e-3f);
}

// Gives the first call with exactly this text, or null when there is none. The pointer goes into
// the caller's vector, which therefore has to outlive it.
const recorded::Text* text_call(const std::vector<recorded::Text>& texts, std::string_view text) {
  for (const auto& call : texts) {
    if (call.text == text) return &call;
  }
  return nullptr;
}

std::vector<std::string> labels_of(const std::vector<OverlayRow>& rows) {
  std::vector<std::string> labels;
  for (const OverlayRow& row : rows) labels.push_back(row.label);
  return labels;
}

std::vector<std::string> values_of(const std::vector<OverlayRow>& rows) {
  std::vector<std::string> values;
  for (const OverlayRow& row : rows) values.push_back(row.value);
  return values;
}

TEST(OverlayRows, SettingsLabelsAndValueTexts) {
  using enum UserSettingKind;
  // The same kind appears more than once with different values, and each entry gives its own row.
  // That lets one list cover the rounding and switch cases.
  const UserSettings settings({{letter_speed, Presets{{1.5f}}, 1.5f},
                               {line_speed, Range{0, 20}, 10},
                               {select_speed, Range{0, 2}, 0.05f},
                               {auto_speed, Presets{{0.7f}}, 0.76f},
                               {show_controls, Presets{{0, 1}}, 1},
                               {show_controls, Presets{{0, 1}}, 0.5f},
                               {show_controls, Presets{{0, 1}}, 0.51f},
                               // Two steps of 0.1 down from 1, as the menu takes them.
                               {sound_volume, Range{0, 1}, 1.0f - 0.1f - 0.1f},
                               {sound_volume, Presets{{0, 1}}, 0}});
  const auto rows = settings_rows(settings);
  EXPECT_EQ(labels_of(rows),
            (std::vector<std::string>{"Text Speed", "Line Speed", "Transition Speed",
                                      "Auto-Play Speed", "Show Controls", "Show Controls",
                                      "Show Controls", "Sound Volume", "Sound Volume"}));
  // Speeds are rounded to one decimal: 0.05 shows as 0.1 and 0.76 as 0.8. A switch is on above
  // 0.5, so 0.5 itself reads Off and 0.51 On. The stepped volume is slightly under 0.8 and has to
  // be rounded to 80%, not cut to 79%. Its last entry has the presets 0 and 1 like a switch, yet
  // stays a percentage, because the kind decides the format.
  EXPECT_EQ(values_of(rows),
            (std::vector<std::string>{"◀ 1.5× ▶", "◀ 10.0× ▶", "◀ 0.1× ▶", "◀ 0.8× ▶", "On", "Off",
                                      "On", "◀ 80% ▶", "◀ 0% ▶"}));
  for (const OverlayRow& row : rows) EXPECT_FALSE(row.disabled);
  EXPECT_TRUE(settings_rows(UserSettings()).empty());
}

TEST(OverlayRows, CharactersShowTheirDisplayNameInTheGivenOrder) {
  SceneSettings scene;
  set_config(scene, DisplayNameKey{}, std::string("Anna the Sailor"), "anna");
  // Ben comes before Anna so that sorting would be noticed. He has no display name set and falls
  // back to his identifier.
  const std::vector<std::string> characters{"ben", "anna"};
  const auto rows = character_rows(characters, scene);
  EXPECT_EQ(labels_of(rows), (std::vector<std::string>{"ben", "Anna the Sailor"}));
  EXPECT_EQ(values_of(rows), (std::vector<std::string>{"", ""}));
}

TEST(OverlayRows, SlotsWithTimesAndDisabledEmptyRows) {
  std::vector<SlotEntry> entries;
  for (std::size_t i = 0; i < kSlotCount; ++i) entries.push_back({SaveSlot::at(i), std::nullopt});
  // One day, one hour and two minutes after the epoch, which must read 1970-01-02 01:02 whatever
  // the machine's time zone.
  entries[0].modified = ModTime{.seconds = 86400 + 3600 + 120, .nanoseconds = 0};
  // Zero seconds is still a time. A slot counts as empty when it has no time at all, not when the
  // time is at the epoch.
  entries[10].modified = ModTime{.seconds = 0, .nanoseconds = 5};

  // The flag disables empty rows, as there is nothing to load from them. Without it an empty slot
  // stays enabled, since it can be saved to.
  const auto load = slot_rows(entries, true);
  ASSERT_EQ(load.size(), kSlotCount);
  EXPECT_EQ(load[0], (OverlayRow{"Quick Save", "1970-01-02 01:02", false}));
  EXPECT_EQ(load[1], (OverlayRow{"Slot 1", "Empty", true}));
  EXPECT_EQ(load[9], (OverlayRow{"Slot 9", "Empty", true}));
  EXPECT_EQ(load[10], (OverlayRow{"Slot 10", "1970-01-01 00:00", false}));

  const auto save = slot_rows(entries, false);
  EXPECT_EQ(save[1], (OverlayRow{"Slot 1", "Empty", false}));
}

TEST(OverlayRows, UnsavedVariants) {
  EXPECT_EQ(labels_of(unsaved_rows(UnsavedVariant::exit)),
            (std::vector<std::string>{"Save and Exit", "Exit without Saving", "Cancel"}));
  EXPECT_EQ(labels_of(unsaved_rows(UnsavedVariant::return_to_title)),
            (std::vector<std::string>{"Save and Return", "Return without Saving", "Cancel"}));
}

TEST(OverlayRowBoxes, StackedTwoHeightsApartAroundTheMenuCentre) {
  SceneSettings scene;
  set_config(scene, LayoutKey{LayoutBoxName::menu, LayoutField::ver}, 1.0f);
  set_config(scene, LayoutKey{LayoutBoxName::menu, LayoutField::height}, 0.5f);
  // Row i of n sits at ver + (i - (n - 1) / 2) x 2 x height. For four rows around 1 with a step of
  // 1, the first is at 1 - 1.5 = -0.5.
  const struct {
    std::size_t count;
    std::vector<float> vers;
  } cases[] = {
      {0, {}}, {1, {1}}, {2, {0.5f, 1.5f}}, {3, {0, 1, 2}}, {4, {-0.5f, 0.5f, 1.5f, 2.5f}}};
  for (const auto& c : cases) {
    const auto boxes = overlay_row_boxes(scene, c.count);
    std::vector<float> vers;
    for (const LayoutBox& box : boxes) {
      vers.push_back(box.ver);
      // Taking over ver and then comparing whole boxes proves that every other field is the menu
      // box's own.
      LayoutBox same = scene.layout_box(LayoutBoxName::menu, "");
      same.ver = box.ver;
      EXPECT_EQ(box, same);
    }
    EXPECT_EQ(vers, c.vers) << c.count << " rows";
  }
}

class OverlayDrawing : public ::testing::Test {
 protected:
  // The canvas comes from a factory that can fail. A fatal failure here makes GoogleTest skip the
  // test body, so canvas() is not reached with an empty optional.
  void SetUp() override {
    auto created = RecordingCanvas::create({1600, 900});
    ASSERT_TRUE(created) << created.error();
    canvas_.emplace(std::move(*created));
  }

  RecordingCanvas& canvas() { return *canvas_; }

  std::optional<RecordingCanvas> canvas_;
  SceneSettings scene_;  // Layout:Menu (0, 0) 8 x 0.35, corner 0.1, text 0.2, name 0.3
  static constexpr float kUnit = 100;
  // Colours are packed with alpha in the top byte, so the two fills are partly transparent and the
  // two lines opaque.
  static constexpr Color kMenuLine{0xffb4b4b4};
  static constexpr Color kMenuFill{0xf01e1e1e};
  static constexpr Color kSelectLine{0xffffffff};
  static constexpr Color kSelectFill{0xb4785050};
};

TEST_F(OverlayDrawing, RowsBoxesTextsAndTitle) {
  const std::vector<OverlayRow> rows{{"Quick Save", "Empty", true},
                                     {"Slot 1", "2026-01-02 03:04", false}};
  draw_overlay_list(canvas(), "Load Game", rows, 1, scene_, kUnit);

  // Rows at ver -0.35 and 0.35: 800 x 35 pixels, tops at -52.5 and 17.5.
  const auto fills = canvas().calls_of<recorded::FillRoundedRect>();
  const auto strokes = canvas().calls_of<recorded::StrokeRoundedRect>();
  ASSERT_GE(fills.size(), 2u);
  ASSERT_GE(strokes.size(), 2u);
  // The first row's centre is at -35 pixels. Half its height of 35 above that gives the top,
  // -52.5.
  expect_rect_near(fills[0].rect, {-400, -52.5f, 800, 35});
  expect_rect_near(fills[1].rect, {-400, 17.5f, 800, 35});
  EXPECT_FLOAT_EQ(fills[0].radius, 10);
  EXPECT_EQ(fills[0].color, kMenuFill);
  // Row 1 is the selected one and takes the selection colours, while row 0 keeps the menu's.
  EXPECT_EQ(fills[1].color, kSelectFill);
  expect_rect_near(strokes[0].rect, {-400, -52.5f, 800, 35});
  EXPECT_FLOAT_EQ(strokes[0].radius, 10);
  EXPECT_FLOAT_EQ(strokes[0].line_width, 1.5625f);
  EXPECT_EQ(strokes[0].color, kMenuLine);
  EXPECT_EQ(strokes[1].color, kSelectLine);

  const auto texts = canvas().calls_of<recorded::Text>();
  const recorded::Text* quick = text_call(texts, "Quick Save");
  const recorded::Text* empty = text_call(texts, "Empty");
  const recorded::Text* slot = text_call(texts, "Slot 1");
  const recorded::Text* time = text_call(texts, "2026-01-02 03:04");
  ASSERT_TRUE(quick && empty && slot && time);
  // Label and value sit one corner, 10 pixels, inside the row's left and right edges, level with
  // its centre.
  expect_point_near(quick->at, {-390, -35});
  EXPECT_EQ(quick->style.align, (TextAlign{HorizontalAlign::left, VerticalAlign::middle}));
  expect_point_near(empty->at, {390, -35});
  EXPECT_EQ(empty->style.align, (TextAlign{HorizontalAlign::right, VerticalAlign::middle}));
  expect_point_near(slot->at, {-390, 35});
  EXPECT_FLOAT_EQ(quick->style.size, 20);
  EXPECT_EQ(quick->style.font, FontSlot::default_regular);
  // Disabled: the line colour with its alpha halved; enabled rows keep theirs.
  EXPECT_EQ(quick->style.color, Color::from_rgba(0xb4, 0xb4, 0xb4, 0x7f));
  EXPECT_EQ(empty->style.color, Color::from_rgba(0xb4, 0xb4, 0xb4, 0x7f));
  EXPECT_EQ(slot->style.color, kSelectLine);
  EXPECT_EQ(time->style.color, kSelectLine);

  // The title's pill: from the first row's left edge plus corner, resting on its top edge
  // (-52.5), 1.5 x name size high, in the menu name colours.
  const recorded::Text* title = text_call(texts, "Load Game");
  ASSERT_TRUE(title);
  // The pill is 1.5 x 30 = 45 pixels high and rests on -52.5, so its text is centred 22.5 above
  // that, at -75.
  expect_point_near(title->at, {-385, -52.5f - 22.5f});
  EXPECT_FLOAT_EQ(title->style.size, 30);
  EXPECT_EQ(title->style.color, Color{0xffffffff});
  // The rows' fills come first and the title's last, which is why index 2 is the pill.
  ASSERT_EQ(fills.size(), 3u);
  EXPECT_NEAR(fills[2].rect.x, -390, 1e-3f);
  EXPECT_NEAR(fills[2].rect.y, -52.5f - 45, 1e-3f);
  EXPECT_NEAR(fills[2].rect.height, 45, 1e-3f);
  EXPECT_EQ(fills[2].color, kMenuFill);
}

TEST_F(OverlayDrawing, NoRowsDrawNothing) {
  // With no rows even the title and the description are left out, as both are placed relative to
  // the rows.
  draw_overlay_list(canvas(), "Settings", {}, std::nullopt, scene_, kUnit);
  draw_characters_screen(canvas(), {}, std::nullopt, "A description.", scene_, kUnit);
  EXPECT_TRUE(canvas().calls().empty());
}

TEST_F(OverlayDrawing, CharactersScreenWithDescriptionBelowTheList) {
  const std::vector<OverlayRow> rows{{"Anna", "", false}, {"Ben", "", false}};
  draw_characters_screen(canvas(), rows, 0, "A sailor from the north.", scene_, kUnit);
  const auto texts = canvas().calls_of<recorded::Text>();
  ASSERT_TRUE(text_call(texts, "Characters"));
  EXPECT_EQ(text_call(texts, "Anna")->style.color, kSelectLine);
  // The description is a text block in a box at the rows' left edge, its top at
  // ver + N x height = 0.7 (half a row below the last row), as wide as the rows, with their
  // corner as inset and their text size.
  auto expected = RecordingCanvas::create({1600, 900});
  ASSERT_TRUE(expected);
  const std::array<std::string_view, 1> paragraphs{"A sailor from the north."};
  // The same block is drawn directly on a second canvas, so the test need not repeat how text is
  // laid out inside its box. The top is 0 + 2 x 0.35 = 0.7.
  draw_text_block(*expected, paragraphs, std::nullopt,
                  {.left = -4, .top = 0.7f, .width = 8, .corner = 0.1f, .text_size = 0.2f},
                  kMenuLine, 0.015625f, kUnit);
  const auto expected_texts = expected->calls_of<recorded::Text>();
  ASSERT_EQ(expected_texts.size(), 1u);
  const recorded::Text* description = text_call(texts, "A sailor from the north.");
  ASSERT_TRUE(description);
  EXPECT_NEAR(description->at.x, expected_texts[0].at.x, 1e-3f);
  EXPECT_NEAR(description->at.y, expected_texts[0].at.y, 1e-3f);
  EXPECT_EQ(description->style, expected_texts[0].style);
  EXPECT_GT(description->at.y, 35 + 17.5f);  // below the last row

  // Drops the calls recorded so far, so the count below covers the second drawing alone.
  canvas().take_calls();
  draw_characters_screen(canvas(), rows, 1, "", scene_, kUnit);
  // Neither the empty description nor the rows' empty values produce a text call.
  EXPECT_EQ(canvas().calls_of<recorded::Text>().size(), 3u);  // the title and two labels
}

TEST_F(OverlayDrawing, BackdropCoversTheWindowFromItsCentre) {
  // The origin is the window's centre, so covering 1600 x 900 means starting at -800, -450.
  draw_backdrop(canvas(), Color{0x80000000});
  ASSERT_EQ(canvas().calls().size(), 1u);
  EXPECT_EQ(std::get<recorded::FillRect>(canvas().calls()[0]),
            (recorded::FillRect{{-800, -450, 1600, 900}, Color{0x80000000}}));
}

}  // namespace
}  // namespace quillon
