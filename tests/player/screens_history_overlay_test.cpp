// The history list on its own, over rows made in the test: its keys, the wheel, the pointer,
// the rows it lays out for a frame and how it draws them.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "canvas/recording_canvas.hpp"
#include "player/screens/history_overlay.hpp"
#include "support/dialog_by.hpp"

namespace quillon {
namespace {

using test_support::dialog_by;

KeyInput pressed(Key key) {
  return {.key = key, .text = {}, .pressed = true, .repeat = false};
}

constexpr OverlayResult kStay{};
constexpr OverlayResult kNavigate{InterfaceSound::navigate, action::Stay{}};
constexpr OverlayResult kClose{InterfaceSound::back, action::Close{}};

OverlayResult going_back_to(std::size_t entry) {
  return {InterfaceSound::return_back, action::GoBackInHistory{entry}};
}

class HistoryList : public ::testing::Test {
 protected:
  void SetUp() override {
    auto created = RecordingCanvas::create({1600, 900});  // unit 100: the view is 16 x 9
    ASSERT_TRUE(created) << created.error();
    canvas_.emplace(std::move(*created));
  }
  OverlayContext context() {
    return {.scene = scene_,
            .style = style_,
            .unit = 100,
            .user_settings = settings_,
            .characters = {},
            .descriptions = {}};
  }
  // `count` one-block rows by Ann, the k-th saying "Line k."; the rows before `first_open`
  // closed.
  overlay::History list_of(std::size_t count, std::size_t first_open = 0) {
    std::vector<overlay::HistoryRow> rows;
    for (std::size_t k = 0; k < count; ++k) {
      dialogs_.push_back(dialog_by("ann", {"Line " + std::to_string(k) + "."}));
      rows.push_back({.block = dialogs_.back().blocks.front(),
                      .name = "Ann",
                      .name_text = Color::from_rgba(255, 255, 255, 255),
                      .name_fill = Color::from_rgba(0, 0, 255, 255),
                      .open = k >= first_open});
    }
    return history_overlay(std::move(rows));
  }
  void fit(overlay::History& list) { overlay_fit(list, *canvas_, context()); }
  std::vector<std::size_t> shown_rows(const overlay::History& list) const {
    std::vector<std::size_t> rows;
    for (const overlay::HistoryPlace& place : list.shown) rows.push_back(place.row);
    return rows;
  }
  Point centre_of(const overlay::History& list, std::size_t row) const {
    for (const overlay::HistoryPlace& place : list.shown) {
      if (place.row == row) return {place.box.hor, place.box.ver};
    }
    ADD_FAILURE() << "row " << row << " not shown";
    return {};
  }

  SceneSettings scene_;  // the default Layout:Menu: 8 wide, text size 0.2
  StyleSettings style_;
  UserSettings settings_{{}};
  std::vector<DialogScript> dialogs_;  // the rows' blocks view into these
  std::optional<RecordingCanvas> canvas_;
};

TEST_F(HistoryList, OpensOnTheLatestRowAndStepsStopAtTheEnds) {
  overlay::History list = list_of(3);
  EXPECT_EQ(list.selected, 2u);
  EXPECT_EQ(overlay_key(list, pressed(Key::down), {}, context()), kStay);
  EXPECT_EQ(list.selected, 2u);
  EXPECT_EQ(overlay_key(list, pressed(Key::up), {}, context()), kNavigate);
  EXPECT_EQ(overlay_key(list, pressed(Key::up), {}, context()), kNavigate);
  EXPECT_EQ(overlay_key(list, pressed(Key::up), {}, context()), kStay);
  EXPECT_EQ(list.selected, 0u);
  EXPECT_EQ(overlay_key(list, pressed(Key::enter), {}, context()), going_back_to(0));
  EXPECT_EQ(overlay_key(list, pressed(Key::right), {}, context()), going_back_to(0));
  EXPECT_EQ(overlay_key(list, pressed(Key::left), {}, context()), kStay);
  EXPECT_EQ(overlay_key(list, pressed(Key::escape), {}, context()), kClose);
}

TEST_F(HistoryList, AClosedRowCannotBeActivated) {
  overlay::History list = list_of(3, 2);
  list.selected = 1;
  EXPECT_EQ(overlay_key(list, pressed(Key::enter), {}, context()), kStay);
  fit(list);
  EXPECT_EQ(overlay_click(list, MouseButton::left, centre_of(list, 0), context()), kStay);
  EXPECT_EQ(overlay_click(list, MouseButton::left, centre_of(list, 2), context()),
            going_back_to(2));
}

TEST_F(HistoryList, PagesMoveByTheRowsShownAndPageDownPastTheEndCloses) {
  overlay::History list = list_of(100);
  fit(list);
  const std::size_t page = list.shown.size();
  ASSERT_GT(page, 5u);
  ASSERT_LT(page, 100u);
  EXPECT_EQ(overlay_key(list, pressed(Key::page_up), {}, context()), kNavigate);
  EXPECT_EQ(list.selected, 99 - page);
  EXPECT_EQ(overlay_key(list, pressed(Key::page_down), {}, context()), kNavigate);
  EXPECT_EQ(list.selected, 99u);
  EXPECT_EQ(overlay_key(list, pressed(Key::page_down), {}, context()), kClose);
  list.selected = 3;
  overlay_key(list, pressed(Key::page_up), {}, context());
  EXPECT_EQ(list.selected, 0u);

  // Without rows there is nothing to move; PageDown closes at once.
  overlay::History none = list_of(0);
  EXPECT_EQ(overlay_key(none, pressed(Key::up), {}, context()), kStay);
  EXPECT_EQ(overlay_key(none, pressed(Key::enter), {}, context()), kStay);
  EXPECT_EQ(overlay_key(none, pressed(Key::page_down), {}, context()), kClose);
}

TEST_F(HistoryList, TheWheelStepsARowPerNotchAndStopsAtTheEnds) {
  overlay::History list = list_of(10);
  EXPECT_EQ(overlay_wheel(list, Direction::backward, context()), kNavigate);  // up: the row before
  EXPECT_EQ(list.selected, 8u);
  EXPECT_EQ(overlay_wheel(list, Direction::forward, context()), kNavigate);
  EXPECT_EQ(list.selected, 9u);
  // Turned down past the end, the list stays on its last row, silently.
  EXPECT_EQ(overlay_wheel(list, Direction::forward, context()), kStay);
  EXPECT_EQ(list.selected, 9u);
  for (int notch = 0; notch < 12; ++notch) overlay_wheel(list, Direction::backward, context());
  EXPECT_EQ(list.selected, 0u);
}

// A long list lays out only the rows that fit between its top and bottom, the latest at the
// bottom; it follows the selection up and down as far as it must.
TEST_F(HistoryList, ALongListShowsTheRowsThatFitAroundTheSelection) {
  overlay::History list = list_of(1000);
  fit(list);
  ASSERT_FALSE(list.shown.empty());
  const std::size_t page = list.shown.size();
  EXPECT_LT(page, 20u);
  EXPECT_EQ(list.shown.back().row, 999u);
  const LayoutBox& last = list.shown.back().box;
  EXPECT_NEAR(last.ver + last.height / 2, list.list_bottom, 1e-4);
  EXPECT_GE(list.shown.front().box.ver - list.shown.front().box.height / 2, list.list_top);
  // Rows are a name and a line high, with the inset above and below, and stacked in order.
  EXPECT_NEAR(last.height, 2 * 0.1f + 1.75f * 0.2f + 0.2f, 1e-4);
  for (std::size_t i = 1; i < list.shown.size(); ++i) {
    EXPECT_EQ(list.shown[i].row, list.shown[i - 1].row + 1);
    EXPECT_LT(list.shown[i - 1].box.ver, list.shown[i].box.ver);
  }

  // Up to the top row shown: nothing moves; one more and the list follows.
  const std::vector<std::size_t> before = shown_rows(list);
  list.selected = list.shown.front().row;
  fit(list);
  EXPECT_EQ(shown_rows(list), before);
  list.selected -= 1;
  fit(list);
  EXPECT_EQ(list.shown.front().row, list.selected);
  EXPECT_EQ(list.shown.size(), page);

  // At the oldest row the list hangs from its top.
  list.selected = 0;
  fit(list);
  EXPECT_EQ(list.shown.front().row, 0u);
  const LayoutBox& first = list.shown.front().box;
  EXPECT_NEAR(first.ver - first.height / 2, list.list_top, 1e-4);
  // The pointer selects the row under it; off the rows the selection stays.
  overlay_hover(list, centre_of(list, 3), context());
  EXPECT_EQ(list.selected, 3u);
  overlay_hover(list, Point{7.5f, 0}, context());
  EXPECT_EQ(list.selected, 3u);
  EXPECT_EQ(overlay_click(list, MouseButton::left, Point{7.5f, 0}, context()), kStay);
  EXPECT_EQ(overlay_click(list, MouseButton::right, centre_of(list, 2), context()), kStay);
  EXPECT_EQ(overlay_click(list, MouseButton::left, centre_of(list, 2), context()),
            going_back_to(2));
  EXPECT_EQ(list.selected, 2u);
}

TEST_F(HistoryList, ARowIsAsTallAsItsWrappedText) {
  std::vector<overlay::HistoryRow> rows;
  std::string long_line;
  for (int i = 0; i < 80; ++i) long_line += "word ";
  dialogs_.push_back(dialog_by("", {long_line, "Two."}));
  rows.push_back({.block = dialogs_.back().blocks.front(),
                  .name = {},
                  .name_text = {},
                  .name_fill = {},
                  .open = true});
  overlay::History list = history_overlay(std::move(rows));
  fit(list);
  ASSERT_EQ(list.shown.size(), 1u);
  // Narration has no name tag: two lines of the first paragraph at least, one of the second.
  EXPECT_GE(list.shown.front().box.height, 2 * 0.1f + 3 * 0.2f - 1e-4f);
}

TEST_F(HistoryList, DrawsTheRowsShownWithClosedOnesDimmed) {
  overlay::History list = list_of(50, 48);
  list.selected = 45;
  fit(list);
  draw_overlay(list, *canvas_, context());
  std::vector<std::string> texts;
  for (const auto& text : canvas_->calls_of<recorded::Text>()) texts.push_back(text.text);
  EXPECT_EQ(std::count(texts.begin(), texts.end(), "History"), 1);
  EXPECT_EQ(std::count(texts.begin(), texts.end(), "Ann"),
            static_cast<std::ptrdiff_t>(list.shown.size()));
  EXPECT_EQ(std::count(texts.begin(), texts.end(), "Line 48."), 1);
  EXPECT_EQ(std::count(texts.begin(), texts.end(), "Line 0."), 0);  // not in view
  const ColorSet normal = scene_.color_set(ColorArea::menu, ColorState::normal, "");
  for (const auto& text : canvas_->calls_of<recorded::Text>()) {
    if (text.text == "Line 47.") {
      EXPECT_EQ(text.style.color.a(), normal.text_line.a() >> 1);
    } else if (text.text == "Line 49.") {
      EXPECT_EQ(text.style.color, normal.text_line);
    } else if (text.text == "Ann") {
      EXPECT_EQ(text.style.color.r(), 255);
    }
  }
  // The selected row in the select colours.
  const ColorSet select = scene_.color_set(ColorArea::menu, ColorState::select, "");
  bool selected_box = false;
  for (const auto& fill : canvas_->calls_of<recorded::FillRoundedRect>()) {
    selected_box = selected_box || fill.color == select.text_fill;
  }
  EXPECT_TRUE(selected_box);

  // Nothing read: the note alone.
  overlay::History none = list_of(0);
  auto empty = RecordingCanvas::create({1600, 900});
  ASSERT_TRUE(empty);
  overlay_fit(none, *empty, context());
  draw_overlay(none, *empty, context());
  std::vector<std::string> note;
  for (const auto& text : empty->calls_of<recorded::Text>()) note.push_back(text.text);
  EXPECT_EQ(note, (std::vector<std::string>{"History", "Nothing has been read yet."}));
}

}  // namespace
}  // namespace quillon
