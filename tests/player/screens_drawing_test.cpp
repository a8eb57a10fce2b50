/*
 * Draws the title, the menus, the choice list and the move from a chosen entry into the dialog box
 * onto a recording canvas, then compares the recorded calls with boxes, colours and texts worked
 * out in the test. A test first puts its colours, names or layout numbers into the scene settings,
 * then draws, then reads the calls back by type and index. Those indices count from the last time
 * the record was emptied, so a test that draws twice empties it in between. Layout values are in
 * units with the origin at the centre of the view, while recorded values are in pixels.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "canvas/recording_canvas.hpp"
#include "player/screens/menu_boxes.hpp"
#include "player/screens/screen_drawing.hpp"
#include "support/dialog_by.hpp"
#include "support/glyph_ink.hpp"
#include "support/scene_config.hpp"

namespace quillon {
namespace {

using test_support::set_config;

// Without a character the colour applies to every speaker who has none of their own; with one it
// applies to that speaker alone.
void set_color(SceneSettings& scene, ColorArea area, ColorState state, ColorPart part, Color color,
               std::optional<std::string> character = std::nullopt) {
  set_config(scene, ColorKey{{area, state, part}}, color, std::move(character));
}

using test_support::dialog_by;

// A layout box is placed by its centre, a recorded rectangle by its top left corner. At 100 pixels
// a unit, a 12 x 2 box centred on (0, 3) becomes x -600, y 200, 1200 wide and 200 high.
Rect pixels(const LayoutBox& box, float unit) {
  return {(box.hor - box.width / 2) * unit, (box.ver - box.height / 2) * unit, box.width * unit,
          box.height * unit};
}

// The tolerance is in pixels. It is for boxes that the test interpolates itself, where float
// rounding may differ from the drawing code's; boxes taken over unchanged are compared exactly.
void expect_rect_near(Rect actual, Rect expected, float tolerance = 1e-3f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.width, expected.width, tolerance);
  EXPECT_NEAR(actual.height, expected.height, tolerance);
}

// A canvas of 1600 x 900 at 100 pixels a unit gives a view of 16 x 9 units, which reaches from
// -4.5 to 4.5 vertically. The scene starts with its default settings, and several expected numbers
// rest on those defaults.
class ScreenDrawing : public ::testing::Test {
 protected:
  void SetUp() override {
    auto created = RecordingCanvas::create({1600, 900});
    ASSERT_TRUE(created) << created.error();
    canvas_.emplace(std::move(*created));
  }

  // Keeps the order of drawing within one type of call, but not between types: a check that a text
  // belongs to the outline before it has to walk the whole record instead. Reading does not empty
  // the record.
  template <typename Call>
  std::vector<Call> calls() const {
    return canvas_->calls_of<Call>();
  }
  std::vector<std::string> texts() const {
    std::vector<std::string> out;
    for (const auto& text : calls<recorded::Text>()) out.push_back(text.text);
    return out;
  }

  static constexpr float kUnit = 100;
  // Empty until SetUp has created the canvas. If that fails, the fatal assertion there keeps the
  // test body from running, so tests use it without checking.
  std::optional<RecordingCanvas> canvas_;
  SceneSettings scene_;
  CollectedDiagnostics diagnostics_;
};

TEST_F(ScreenDrawing, TitleStaysInsideTheView) {
  const Color ink = Color::from_rgba(250, 240, 230, 255);
  // Default list ver -4 and title size 1.2: -5.2 would be above the view's top (-4.5), so the
  // text is lowered until its ascender touches the top.
  draw_title_text(*canvas_, "The Ferryman", 1.2f, ink, scene_, kUnit, 9);
  auto drawn = calls<recorded::Text>();
  ASSERT_EQ(drawn.size(), 1u);
  EXPECT_EQ(drawn[0].text, "The Ferryman");
  EXPECT_FLOAT_EQ(drawn[0].at.x, 0);
  const FontMetrics metrics = canvas_->font_metrics(FontSlot::default_regular, 120);
  // The text is anchored by its bottom, so the bottom lies a full text height, ascender to
  // descender, under the top edge at -450. The descender is negative here, hence the subtraction.
  EXPECT_FLOAT_EQ(drawn[0].at.y, -450 + metrics.ascender - metrics.descender);
  EXPECT_GT(drawn[0].at.y, -330);  // lower than the bottom at -4.5 + size would be
  EXPECT_FLOAT_EQ(drawn[0].style.size, 120);
  EXPECT_EQ(drawn[0].style.color, ink);
  EXPECT_EQ(drawn[0].style.font, FontSlot::default_regular);
  EXPECT_EQ(drawn[0].style.align, (TextAlign{HorizontalAlign::center, VerticalAlign::bottom}));

  // A list low enough leaves the formula alone: bottom at ver - size.
  canvas_->take_calls();
  set_config(scene_, LayoutKey{LayoutBoxName::list, LayoutField::ver}, 1.0f);
  draw_title_text(*canvas_, "The Ferryman", 0.5f, ink, scene_, kUnit, 9);
  drawn = calls<recorded::Text>();
  ASSERT_EQ(drawn.size(), 1u);
  // 1.0 - 0.5 = 0.5 units, or 50 pixels, which is far enough below the top that nothing has to be
  // lowered.
  EXPECT_FLOAT_EQ(drawn[0].at.y, 50);

  canvas_->take_calls();
  // An empty title leaves no call at all, not even a text call with an empty string.
  draw_title_text(*canvas_, "", 1.2f, ink, scene_, kUnit, 9);
  EXPECT_TRUE(canvas_->calls().empty());
}

TEST_F(ScreenDrawing, MenuItemsInChoiceColours) {
  const Color fill = Color::from_rgba(1, 2, 3, 255);
  const Color select_fill = Color::from_rgba(4, 5, 6, 255);
  set_color(scene_, ColorArea::choice, ColorState::normal, ColorPart::text_fill, fill);
  set_color(scene_, ColorArea::choice, ColorState::select, ColorPart::text_fill, select_fill);
  MenuList menu = title_menu(scene_, true);
  // The third item, "Load", so neither end of the list is the selected one.
  menu.selected = 2;
  draw_menu(*canvas_, menu, scene_, kUnit);

  const auto fills = calls<recorded::FillRoundedRect>();
  ASSERT_EQ(fills.size(), 4u);  // no name tags
  for (std::size_t i = 0; i < fills.size(); ++i) {
    EXPECT_EQ(fills[i].rect, pixels(menu.items[i].box, kUnit));
    EXPECT_EQ(fills[i].color, i == 2 ? select_fill : fill) << i;
  }
  EXPECT_EQ(texts(), (std::vector<std::string>{"Continue", "New", "Load", "Exit"}));

  canvas_->take_calls();
  // With no selection, no item may keep the select colour.
  menu.selected.reset();
  draw_menu(*canvas_, menu, scene_, kUnit);
  for (const auto& call : calls<recorded::FillRoundedRect>()) EXPECT_EQ(call.color, fill);
}

TEST_F(ScreenDrawing, ChoicesShowNameAndFirstLineInTheirDirectionsColours) {
  EventDialogs dialogs;
  dialogs.emplace(1, dialog_by("ann", {"Go north.", "It is cold there."}));
  dialogs.emplace(2, dialog_by("", {"Wait for the tide."}));
  dialogs.emplace(3, DialogScript{.blocks = {{.name = "ben", .lines = {}, .trailing_changes = {}}},
                                  .changes = {},
                                  .storage = {}});
  // Only Ann gets a display name. Ben has none, so his tag shows the name as the script writes it,
  // "ben".
  set_config(scene_, DisplayNameKey{}, std::string("Anna"), "ann");
  const Color forward = Color::from_rgba(10, 0, 0, 255);
  const Color forward_select = Color::from_rgba(20, 0, 0, 255);
  const Color backward = Color::from_rgba(0, 10, 0, 255);
  const Color backward_select = Color::from_rgba(0, 20, 0, 255);
  // Set for Ann only, and only for the backward direction's normal state. Drawn forward, her box
  // therefore still takes the general colour.
  const Color anns_backward = Color::from_rgba(0, 0, 30, 255);
  set_color(scene_, ColorArea::choice, ColorState::normal, ColorPart::text_fill, forward);
  set_color(scene_, ColorArea::choice, ColorState::select, ColorPart::text_fill, forward_select);
  set_color(scene_, ColorArea::revert, ColorState::normal, ColorPart::text_fill, backward);
  set_color(scene_, ColorArea::revert, ColorState::select, ColorPart::text_fill, backward_select);
  set_color(scene_, ColorArea::revert, ColorState::normal, ColorPart::text_fill, anns_backward,
            "ann");
  const std::vector<EventId> candidates{1, 2, 3};
  const auto entries = choice_entries(candidates, dialogs, scene_, nullptr, diagnostics_);

  draw_choices(*canvas_, Direction::forward, entries, 1, dialogs, scene_, kUnit);
  // Ann's box with her name tag, the narration's box, and Ben's box with only his tag.
  EXPECT_EQ(texts(), (std::vector<std::string>{"Go north.", "Anna", "Wait for the tide.", "ben"}));
  auto boxes = calls<recorded::FillRoundedRect>();
  // Each entry fills its own box first and then its name tag, if it has a speaker: 0 and 1 are
  // Ann's, 2 is the narration's, 3 and 4 are Ben's.
  ASSERT_EQ(boxes.size(), 5u);
  EXPECT_EQ(boxes[0].rect, pixels(entries[0].box, kUnit));
  EXPECT_EQ(boxes[0].color, forward);
  EXPECT_EQ(boxes[2].rect, pixels(entries[1].box, kUnit));
  EXPECT_EQ(boxes[2].color, forward_select);
  EXPECT_EQ(boxes[3].color, forward);

  canvas_->take_calls();
  draw_choices(*canvas_, Direction::backward, entries, 1, dialogs, scene_, kUnit);
  boxes = calls<recorded::FillRoundedRect>();
  ASSERT_EQ(boxes.size(), 5u);
  EXPECT_EQ(boxes[0].color, anns_backward);  // colours are looked up for the speaker
  EXPECT_EQ(boxes[2].color, backward_select);
  // Ben has no colours of his own, so the general backward colour is used.
  EXPECT_EQ(boxes[3].color, backward);
}

TEST_F(ScreenDrawing, AWrappedChoiceGrowsItsBoxAndMovesTheEntriesBelow) {
  // The default list: 8 x 0.5 boxes at -3, -2, -1, text size 0.25, lines 7.5 units wide.
  EventDialogs dialogs;
  dialogs.emplace(1, dialog_by("", {"Take the lamp up the hundred and twelve steps before the "
                                    "light goes, and read the letter afterwards."}));
  dialogs.emplace(2, dialog_by("", {"Wait."}));
  dialogs.emplace(3, dialog_by("", {"Open the letter at once, at the kitchen table, with the "
                                    "lamp still dark and the ships still out on the water, "
                                    "and let the light wait for an hour."}));
  const std::vector<EventId> candidates{1, 2, 3};
  std::vector<ChoiceEntry> entries =
      choice_entries(candidates, dialogs, scene_, nullptr, diagnostics_);
  // Kept from before the fit, as the reference for how far each box grew and moved.
  const std::vector<ChoiceEntry> one_line_each = entries;
  fit_choice_entries(*canvas_, entries, dialogs, kUnit);

  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].lines, 2u);
  EXPECT_EQ(entries[1].lines, 1u);
  EXPECT_EQ(entries[2].lines, 3u);
  // Each box a text size taller per extra line, its top edge kept; the entries below move down
  // by what the boxes above them grew.
  const float grown[] = {0.25f, 0, 0.5f};
  // Each value is the sum of the growth above it: nothing for the first, 0.25 for the second, 0.25
  // + 0 for the third. The third's own 0.5 only reaches downwards.
  const float moved[] = {0, 0.25f, 0.25f};
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const LayoutBox& was = one_line_each[i].box;
    const LayoutBox& is = entries[i].box;
    EXPECT_FLOAT_EQ(is.height, was.height + grown[i]) << i;
    // Top edges are compared, not centres, because a box that grows downwards also shifts its
    // centre: the first goes from -3 to -2.875 while its top stays at -3.25.
    EXPECT_FLOAT_EQ(is.ver - is.height / 2, was.ver - was.height / 2 + moved[i]) << i;
    if (i > 0) {
      const LayoutBox& above = entries[i - 1].box;
      EXPECT_LT(above.ver + above.height / 2, is.ver - is.height / 2) << "overlaps " << i;
    }
  }
  // Fitting again, as every frame does, changes nothing.
  const std::vector<ChoiceEntry> fitted = entries;
  // If the growth were added to boxes already grown, the list would creep downwards from frame to
  // frame.
  fit_choice_entries(*canvas_, entries, dialogs, kUnit);
  EXPECT_EQ(entries, fitted);

  // Every glyph of every line lies inside its entry's box.
  draw_choices(*canvas_, Direction::forward, entries, std::nullopt, dialogs, scene_, kUnit);
  // The outline drawn last. An entry's outline comes before its text, and these entries have no
  // speaker and so no tag outlines, so this is the box that the next text must fit.
  std::optional<recorded::StrokeRoundedRect> box;
  int glyphs = 0;
  for (const DrawCall& call : canvas_->calls()) {
    if (const auto* outline = std::get_if<recorded::StrokeRoundedRect>(&call)) box = *outline;
    const auto* text = std::get_if<recorded::Text>(&call);
    if (text == nullptr) continue;
    ASSERT_TRUE(box);
    const Rect inner = test_support::inside_outline(box->rect, box->line_width);
    for (const Rect& glyph : test_support::glyph_ink(*canvas_, *text)) {
      ++glyphs;
      EXPECT_TRUE(test_support::strictly_inside(glyph, inner))
          << "\"" << text->text << "\": a glyph at y " << glyph.y << " to "
          << glyph.y + glyph.height << " in a box from " << inner.y << " to "
          << inner.y + inner.height;
    }
  }
  // Guards against an empty pass: if no text were recorded, none of the checks in the loop would
  // run.
  EXPECT_GT(glyphs, 200);

  // The pointer finds the boxes as drawn: the grown part of the first, the moved second.
  const float first_old_bottom = one_line_each[0].box.ver + 0.25f;
  // The point is at -2.65. The one-line box ended at -2.75, so there it falls in the gap; the
  // grown box reaches down to -2.5 and contains it.
  EXPECT_EQ(entry_at(one_line_each, {0, first_old_bottom + 0.1f}), std::nullopt);
  EXPECT_EQ(entry_at(entries, {0, first_old_bottom + 0.1f}), 0u);
  EXPECT_EQ(entry_at(entries, {0, entries[1].box.ver}), 1u);
  // The point is at -2.2, inside the second box's old span of -2.25 to -1.75. Its top is now at
  // -2.0, so the point lies in the gap between the first two boxes.
  EXPECT_EQ(entry_at(entries, {0, one_line_each[1].box.ver - 0.2f}), std::nullopt);
}

// Adds a chosen entry and the dialog it leads to. The entry's box differs from the main dialog box
// in position and size, so a value that failed to move would show.
class Selecting : public ScreenDrawing {
 protected:
  void SetUp() override {
    ScreenDrawing::SetUp();
    // Choice select: text-line 200, text-fill 64 (default), name-line 255, name-fill 0;
    // dialog: text-line 255, text-fill 0, name-line 255, name-fill 0.
    set_color(scene_, ColorArea::choice, ColorState::select, ColorPart::text_line,
              Color::from_rgba(200, 100, 0, 255));
    entry_ = {.box = {.hor = 2,
                      .ver = -3,
                      .width = 8,
                      .height = 0.5f,
                      .corner = 0.25f,
                      .line = 0.5f,
                      .text_size = 0.25f,
                      .name_size = 0.5f},
              .event = 4};
  }

  // Empties the record first, so each call can be checked from index 0. Without a layout the box
  // is interpolated; with one, the layout decides where the line goes.
  void draw(float progress, const DialogLayout* layout = nullptr) {
    canvas_->take_calls();
    draw_selecting(*canvas_, entry_, progress, dialog_, scene_, layout, kUnit, diagnostics_);
  }

  ChoiceEntry entry_;
  // The second line is there to prove that it is not drawn during the move.
  DialogScript dialog_ = dialog_by("", {"Go north.", "It is cold there."});
};

TEST_F(Selecting, MovesFromTheEntryIntoTheDialogBox) {
  const LayoutBox main = scene_.layout_box(LayoutBoxName::main, "");  // (0, 3) 12 x 2
  const struct {
    float progress;
    // The share of the way covered, sin(progress x pi / 2): fast at first, slowing towards the
    // end. Half the time covers 0.7071 of the way, not 0.5.
    float s;
  } cases[] = {{0, 0}, {0.5f, std::sin(std::numbers::pi_v<float> / 4)}, {1, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.progress);
    draw(c.progress);
    const auto mix = [&](float from, float to) { return from * (1 - c.s) + to * c.s; };
    // Channels are mixed as floats and rounded to nearest, not cut off. Halfway, the outline's
    // green is 100 x 0.2929 + 255 x 0.7071 = 209.6, so 210.
    const auto channel = [&](int from, int to) {
      return static_cast<std::uint8_t>(
          std::lround(mix(static_cast<float>(from), static_cast<float>(to))));
    };
    // Every measure follows the same s. Halfway, hor is 2 x 0.2929 = 0.586 and ver is -3 x 0.2929
    // + 3 x 0.7071 = 1.243.
    const LayoutBox expected{.hor = mix(2, main.hor),
                             .ver = mix(-3, main.ver),
                             .width = mix(8, main.width),
                             .height = mix(0.5f, main.height),
                             .corner = mix(0.25f, main.corner),
                             .line = mix(0.5f, main.line),
                             .text_size = mix(0.25f, main.text_size),
                             .name_size = mix(0.5f, main.name_size)};
    const auto fills = calls<recorded::FillRoundedRect>();
    const auto strokes = calls<recorded::StrokeRoundedRect>();
    // Exactly one box: a narration has no name tag to fill.
    ASSERT_EQ(fills.size(), 1u);
    expect_rect_near(fills[0].rect, pixels(expected, kUnit));
    EXPECT_NEAR(fills[0].radius, expected.corner * kUnit, 1e-3f);
    EXPECT_EQ(fills[0].color,
              Color::from_rgba(channel(64, 0), channel(64, 0), channel(64, 0), 255));
    ASSERT_EQ(strokes.size(), 1u);
    EXPECT_NEAR(strokes[0].line_width, expected.line * kUnit, 1e-3f);
    EXPECT_EQ(strokes[0].color,
              Color::from_rgba(channel(200, 255), channel(100, 255), channel(0, 255), 255));
    const auto drawn = calls<recorded::Text>();
    ASSERT_EQ(drawn.size(), 1u);  // only the first line
    EXPECT_EQ(drawn[0].text, "Go north.");
    EXPECT_NEAR(drawn[0].style.size, expected.text_size * kUnit, 1e-3f);
  }
  // The halfway numbers themselves: s = 0.7071, so fill 64 x 0.2929 = 18.75 -> 19.
  draw(0.5f);
  EXPECT_EQ(calls<recorded::FillRoundedRect>()[0].color, Color::from_rgba(19, 19, 19, 255));
}

TEST_F(Selecting, WithALayoutTheLayoutDrawsTheFirstLine) {
  LayoutElement content;
  // The element names its measures instead of holding numbers; the values come from the scene's
  // custom numbers set below under the same names.
  content.width = "w";
  content.height = "h";
  content.text_size = "t";
  const DialogLayout layout{.elements = {content}};
  set_config(scene_, CustomNumberKey{"w"}, 10.0f);
  set_config(scene_, CustomNumberKey{"h"}, 2.0f);
  set_config(scene_, CustomNumberKey{"t"}, 0.3f);
  // A progress strictly between the ends, where an interpolated box would match neither the entry
  // nor the layout.
  draw(0.25f, &layout);
  const auto fills = calls<recorded::FillRoundedRect>();
  ASSERT_EQ(fills.size(), 1u);
  // 10 x 2 units centred on the origin.
  EXPECT_EQ(fills[0].rect, (Rect{-500, -100, 1000, 200}));  // the layout's box, no interpolation
  EXPECT_EQ(texts(), (std::vector<std::string>{"Go north."}));
  // The names were looked up without a complaint being reported.
  EXPECT_TRUE(diagnostics_.lines.empty());
}

}  // namespace
}  // namespace quillon
