/*
 * Lays out, drives and draws a scrolling list of story blocks whose rows differ in height with
 * their wrapped text. Before a frame, overlay_fit measures rows with the canvas, settles which run
 * of them holds the selection and stores their boxes in history.shown along with the list's edges.
 * draw_overlay paints from those stored places, and clicks, hovers and page keys read the same
 * ones, so input follows what was last laid out. Keys, wheel and pointer just change the selected
 * index or return an action; scrolling follows in the next overlay_fit, which moves
 * history.bottom.
 */
#include "player/screens/history_overlay.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>
#include <utility>

#include "layout/layout_drawing.hpp"
#include "player/input/bindings.hpp"
#include "player/screens/overlay_lists.hpp"
#include "text/formatted_text.hpp"

namespace quillon {
namespace {

// A key added here also needs a case for its command in overlay_key, whose default branch ignores
// the rest.
constexpr std::array kHistoryKeys{
    KeyBinding{Key::down, Command::next},           KeyBinding{Key::up, Command::previous},
    KeyBinding{Key::page_down, Command::page_down}, KeyBinding{Key::page_up, Command::page_up},
    KeyBinding{Key::enter, Command::activate},      KeyBinding{Key::right, Command::activate},
    KeyBinding{Key::escape, Command::escape},
};

constexpr std::string_view kTitle = "History";
constexpr std::string_view kNothingRead = "Nothing has been read yet.";

// The numbers a row is laid out with, view units: Layout:Menu's place, width, inset, outline
// and text size, and the gap between rows.
struct RowMetrics {
  // The centre of the rows, not their left edge: with hor 0 and width 600 the rows span -300 to
  // 300.
  float hor = 0;
  float width = 0;
  float pad = 0;
  float line = 0;
  float text_size = 0;
  // Sizes the title's pill and the room kept above the list; the tags inside rows use text_size
  // instead.
  float name_size = 0;
  float gap = 0;
};

// Fitting and drawing both take their numbers from here. If one used other values, text would be
// drawn at a different wrap width or inset than the one its row's height was measured with.
RowMetrics row_metrics(const SceneSettings& scene) {
  const LayoutBox menu = scene.layout_box(LayoutBoxName::menu, "");
  return {.hor = menu.hor,
          .width = menu.width,
          .pad = menu.corner,
          .line = menu.line,
          .text_size = menu.text_size,
          .name_size = menu.name_size,
          .gap = menu.height / 2};
}

TextBox text_box(const RowMetrics& m, float top) {
  return {.left = m.hor - m.width / 2,
          .top = top,
          .width = m.width,
          .corner = m.pad,
          .text_size = m.text_size};
}

// The name's tag sits at the top of a row, kTagHeight text sizes high; the block's lines follow
// it, each wrapped, kTagLines text sizes below the row's inset (a text block's first line
// reaches a quarter of its size above its inset, and a little room is left under the tag).
constexpr float kTagHeight = 1.3f;
// Must stay larger than kTagHeight, or the first line of text would run into the tag.
constexpr float kTagLines = 1.75f;

// Used by both row_height and draw_row, so the space reserved for the tag equals the offset of the
// text. With text size 20 a named row gives 35 units to its tag, narration gives none.
float tag_height(const overlay::HistoryRow& row, const RowMetrics& m) {
  return row.name.empty() ? 0 : kTagLines * m.text_size;
}

// Counts the wrapped lines of the whole block at the row's width. With inset 10 and text size 20,
// a named row of two wrapped lines is 20 + 35 + 40 = 95 units high.
float row_height(Canvas& canvas, const overlay::HistoryRow& row, const RowMetrics& m, float unit) {
  std::size_t lines = 0;
  for (const DialogLine& line : row.block.lines) {
    lines += paragraph_lines(canvas, line.text, text_box(m, 0), unit);
  }
  // The max keeps a row without a name or lines one text line high, so it can still be seen and
  // clicked.
  const float text = static_cast<float>(lines) * m.text_size;
  return 2 * m.pad + std::max(tag_height(row, m) + text, m.text_size);
}

// Returns an empty result when nothing changes, so a step against either end of the list makes no
// sound. Callers clamp the row first; there is no range check here.
OverlayResult select_row(overlay::History& history, std::size_t row) {
  if (history.rows.empty() || row == history.selected) return {};
  history.selected = row;
  return {InterfaceSound::navigate, action::Stay{}};
}

// The range check also covers a list without rows, where the selected index is 0 and rows is
// empty.
OverlayResult go_back_to(const overlay::History& history, std::size_t row) {
  if (row >= history.rows.size() || !history.rows[row].open) return {};
  return {InterfaceSound::return_back, action::GoBackInHistory{row}};
}

// The rows the last frame showed, at least one: what PageUp and PageDown move by.
std::size_t page_rows(const overlay::History& history) {
  // Before the first overlay_fit nothing is shown, and the minimum of one keeps the page keys
  // moving.
  return std::max<std::size_t>(history.shown.size(), 1);
}

// Tests the boxes of the last layout, so rows scrolled out of view can't be hit. The point must be
// in view units, as the boxes are. The gaps between rows belong to no row.
std::optional<std::size_t> row_at(const overlay::History& history, Point view_point) {
  for (const overlay::HistoryPlace& place : history.shown) {
    if (hit_test(place.box, view_point)) return place.row;
  }
  return std::nullopt;
}

// The box arrives in view units and is scaled by unit here. `colors` is the normal or the select
// set; the tag's colours come from the row itself, so selecting a row doesn't change them.
void draw_row(Canvas& canvas, const overlay::HistoryRow& row, const LayoutBox& box,
              const ColorSet& colors, const RowMetrics& m, float unit) {
  const Rect rect = pixel_rect(box, unit);
  canvas.fill_rounded_rect(rect, m.pad * unit, colors.text_fill);
  canvas.stroke_rounded_rect(rect, m.pad * unit, m.line * unit, colors.text_line);
  // Applied to the tag and the text alone: a closed row keeps its box and outline at full
  // strength.
  const auto shade = [&](Color color) { return row.open ? color : with_half_alpha(color); };
  const float top = box.ver - box.height / 2;
  if (!row.name.empty()) {
    const float s = m.text_size;
    draw_name_tag(canvas,
                  {.left = box.hor - box.width / 2 + m.pad,
                   .top = top + m.pad + kTagHeight * s / 2,
                   .height = kTagHeight * s,
                   .corner = s,
                   .name_size = s,
                   .line = m.line},
                  row.name, shade(row.name_text), shade(row.name_fill), unit);
  }
  std::vector<std::string_view> paragraphs;
  paragraphs.reserve(row.block.lines.size());
  for (const DialogLine& line : row.block.lines) paragraphs.emplace_back(line.text);
  // Starts the text below the tag by the same tag_height that row_height counted, which keeps the
  // last line inside the box.
  draw_text_block(canvas, paragraphs, std::nullopt, text_box(m, top + tag_height(row, m)),
                  shade(colors.text_line), m.line, unit);
}

}  // namespace

// Without rows both indexes stay 0. `shown` is left empty, so an overlay_fit has to come before
// the first drawing or pointer test.
overlay::History history_overlay(std::vector<overlay::HistoryRow> rows) {
  overlay::History history;
  history.rows = std::move(rows);
  if (!history.rows.empty()) history.selected = history.bottom = history.rows.size() - 1;
  return history;
}

OverlayResult overlay_key(overlay::History& history, const KeyInput& key, Modifiers,
                          const OverlayContext&) {
  const std::optional<Command> command = bound_command(kHistoryKeys, key);
  if (!command) return {};
  const std::size_t count = history.rows.size();
  // Guards the unsigned subtraction: count - 1 on an empty list would wrap round to a huge index.
  const std::size_t last = count == 0 ? 0 : count - 1;
  switch (*command) {
    case Command::next:
      return select_row(history, std::min(history.selected + 1, last));
    case Command::previous:
      return select_row(history, history.selected == 0 ? 0 : history.selected - 1);
    // An empty list closes here too, since selected and last are then both 0. Otherwise the step
    // is cut to the last row, so reaching the end and closing take two presses.
    case Command::page_down:
      if (history.selected == last) return {InterfaceSound::back, action::Close{}};
      return select_row(history, std::min(history.selected + page_rows(history), last));
    // Compares before subtracting because the indexes are unsigned. With four rows shown, row 9
    // goes to row 5 and row 3 goes to row 0.
    case Command::page_up: {
      const std::size_t page = page_rows(history);
      return select_row(history, history.selected > page ? history.selected - page : 0);
    }
    case Command::activate:
      return go_back_to(history, history.selected);
    case Command::escape:
      return {InterfaceSound::back, action::Close{}};
    default:
      return {};
  }
}

// The row is selected even when its way back is closed; go_back_to then returns an empty result
// and the list stays open.
OverlayResult overlay_click(overlay::History& history, MouseButton button,
                            std::optional<Point> view_point, const OverlayContext&) {
  if (button != MouseButton::left || !view_point) return {};
  const std::optional<std::size_t> row = row_at(history, *view_point);
  if (!row) return {};
  history.selected = *row;
  return go_back_to(history, *row);
}

// Sets the index directly rather than through select_row, so moving the pointer over the rows
// makes no navigate sound.
HoverTarget overlay_hover(overlay::History& history, std::optional<Point> view_point,
                          const OverlayContext&) {
  if (!view_point) return HoverTarget::overlay;
  if (const std::optional<std::size_t> row = row_at(history, *view_point)) {
    history.selected = *row;
  }
  return HoverTarget::overlay;
}

OverlayResult overlay_wheel(overlay::History& history, Direction direction, const OverlayContext&) {
  if (history.rows.empty()) return {};
  // The wheel stops at the ends instead of wrapping round, as the arrows do here.
  const std::size_t last = history.rows.size() - 1;
  if (direction == Direction::forward) {
    return select_row(history, std::min(history.selected + 1, last));
  }
  return select_row(history, history.selected == 0 ? 0 : history.selected - 1);
}

// Works in three steps: fill upwards from `bottom`, move `bottom` if the selection lies above that
// run, then fill from the top when the run reaches row 0. It runs again for each frame, because
// the selection, the canvas size or the unit may have changed.
void overlay_fit(overlay::History& history, Canvas& canvas, const OverlayContext& context) {
  history.shown.clear();
  const float unit = context.unit;
  // Written as a negation so that NaN is turned away along with zero and negative units. The
  // division below needs a usable unit; after this return nothing is shown.
  if (!(unit > 0) || !std::isfinite(unit)) return;
  const RowMetrics m = row_metrics(context.scene);
  // Vertical 0 is the middle of the canvas. At 1080 pixels and unit 1.5 the view is 720 units high
  // and runs from -360 to 360.
  const float half_height = static_cast<float>(canvas.size().height) / unit / 2;
  // Room for the title's pill above the list and a gap below it.
  history.list_top = -half_height + 3 * m.name_size;
  history.list_bottom = half_height - m.gap;
  const std::size_t count = history.rows.size();
  if (count == 0) return;
  const float room = history.list_bottom - history.list_top;

  // Heights are measured only for the rows the layout looks at, at most once a frame.
  std::vector<float> heights(count, -1.0f);
  // A negative height marks a row not measured yet. Measuring wraps text, so a long history costs
  // no more than the rows near the visible run.
  const auto height = [&](std::size_t row) {
    if (heights[row] < 0) heights[row] = row_height(canvas, history.rows[row], m, unit);
    return heights[row];
  };
  // The first row of the list that ends at `bottom`, as far up as the rows fit; at least
  // `bottom` itself, however tall.
  const auto first_above = [&](std::size_t bottom, float& used) {
    // Leaves in `used` the height of the rows and the gaps between them. With room 300, gap 10 and
    // rows of 90, three rows use 290 and a fourth would need 390, so it stops there.
    std::size_t first = bottom;
    used = height(bottom);
    while (first > 0 && used + m.gap + height(first - 1) <= room) {
      --first;
      used += m.gap + height(first);
    }
    return first;
  };
  // The last row of the list that starts at `first`.
  const auto last_below = [&](std::size_t first, float& used) {
    std::size_t last = first;
    used = height(first);
    while (last + 1 < count && used + m.gap + height(last + 1) <= room) {
      ++last;
      used += m.gap + height(last);
    }
    return last;
  };

  // Brings both indexes into range before they are used on `heights`; the count is at least one
  // here.
  history.selected = std::min(history.selected, count - 1);
  // Scrolls down: a selection below the last shown row pulls `bottom` along to it. Selecting row 6
  // while bottom is 5 makes bottom 6, and a selection further up leaves it alone.
  history.bottom = std::clamp(history.bottom, history.selected, count - 1);
  float used = 0;
  std::size_t first = first_above(history.bottom, used);
  if (history.selected < first) {
    // Scrolled up past the top: the list ends where a list starting at the selection would.
    history.bottom = last_below(history.selected, used);
    // Measured again from the new bottom because rows above the selection may fit as well, when
    // the row that didn't fit below was a tall one. This also sets `used` for the placement below.
    first = first_above(history.bottom, used);
  }
  if (first == 0) {
    // Every row from the oldest fits: the list hangs from its top, as long as rows fit.
    history.bottom = last_below(0, used);
  }
  // A scrolled list rests on its bottom edge, so spare room is left at the top. `used` must then
  // come from the latest first_above call for the same `bottom`.
  float top = first == 0 ? history.list_top : history.list_bottom - used;
  for (std::size_t row = first; row <= history.bottom; ++row) {
    const float h = height(row);
    history.shown.push_back({.row = row,
                             .box = {.hor = m.hor,
                                     .ver = top + h / 2,
                                     .width = m.width,
                                     .height = h,
                                     .corner = m.pad,
                                     .line = m.line,
                                     .text_size = m.text_size,
                                     .name_size = m.name_size}});
    // Must add the same gap that the fitting counted, or the last row would miss list_bottom.
    top += h + m.gap;
  }
}

SpokenList overlay_spoken(const overlay::History& history, const OverlayContext&) {
  if (history.rows.empty()) {
    return {.title = fmt::format("{}. {}", kTitle, kNothingRead), .selected = {}};
  }
  // Relies on `selected` being a valid index whenever there are rows.
  const overlay::HistoryRow& row = history.rows[history.selected];
  std::string said = row.name;
  for (const DialogLine& line : row.block.lines) {
    // The check keeps narration, which has no name, from starting with an empty line.
    if (!said.empty()) said += '\n';
    said += plain_text(line.text);
  }
  return {.title = std::string(kTitle), .selected = std::move(said)};
}

// Takes the edges and places as overlay_fit left them and measures nothing itself, so it needs a
// fit for the same canvas size, unit and rows.
void draw_overlay(const overlay::History& history, Canvas& canvas, const OverlayContext& context) {
  const float unit = context.unit;
  const SceneSettings& scene = context.scene;
  const RowMetrics m = row_metrics(scene);
  const ColorSet normal = scene.color_set(ColorArea::menu, ColorState::normal, "");
  const ColorSet select = scene.color_set(ColorArea::menu, ColorState::select, "");
  const float pill_height = 1.5f * m.name_size;
  draw_name_tag(canvas,
                {.left = m.hor - m.width / 2 + m.pad,
                 .top = history.list_top - m.gap - pill_height / 2,
                 .height = pill_height,
                 .corner = m.pad,
                 .name_size = m.name_size,
                 .line = m.line},
                kTitle, normal.name_line, normal.name_fill, unit);
  if (history.rows.empty()) {
    // The same height as the smallest row, one text line between two insets: inset 10 and text
    // size 20 give 40.
    const float h = 2 * m.pad + m.text_size;
    const LayoutBox box{
        .hor = m.hor, .ver = history.list_top + h / 2, .width = m.width, .height = h};
    canvas.fill_rounded_rect(pixel_rect(box, unit), m.pad * unit, normal.text_fill);
    canvas.stroke_rounded_rect(pixel_rect(box, unit), m.pad * unit, m.line * unit,
                               normal.text_line);
    const std::array<std::string_view, 1> note{kNothingRead};
    draw_text_block(canvas, note, std::nullopt, text_box(m, history.list_top),
                    with_half_alpha(normal.text_line), m.line, unit);
    return;
  }
  for (const overlay::HistoryPlace& place : history.shown) {
    draw_row(canvas, history.rows[place.row], place.box,
             place.row == history.selected ? select : normal, m, unit);
  }
  // With every row in view there is nothing to scroll, so no bar is drawn.
  if (history.shown.empty() || history.shown.size() == history.rows.size()) return;
  // Where the rows shown lie in the whole list, beside it at the right.
  const float count = static_cast<float>(history.rows.size());
  const float room = history.list_bottom - history.list_top;
  // The share of rows shown, by count and not by height, but at least two insets so that a long
  // history still has a visible thumb. Ten of 100 rows in a room of 500 give 50.
  const float thumb_height =
      std::max(room * static_cast<float>(history.shown.size()) / count, 2 * m.pad);
  // Spreads the thumb's free travel over the possible first rows. In that example the travel is
  // 450: first row 0 puts it at list_top, and first row 90 puts its end at list_bottom.
  const float thumb_top =
      history.list_top + (room - thumb_height) * static_cast<float>(history.shown.front().row) /
                             std::max(count - static_cast<float>(history.shown.size()), 1.0f);
  const float bar_width = 2 * m.pad / 3;
  canvas.fill_rounded_rect({(m.hor + m.width / 2 + m.gap) * unit, thumb_top * unit,
                            bar_width * unit, thumb_height * unit},
                           bar_width * unit / 2, with_half_alpha(normal.text_line));
}

}  // namespace quillon
