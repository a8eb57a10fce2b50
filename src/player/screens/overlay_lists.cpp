/*
 * Builds, draws and hit-tests the stacked rows that overlays show, and adds a slot list on top of
 * them. Slot entries become rows through slot_rows, which feed draw_overlay_list for the screen
 * and spoken_list for the voice. No boxes are kept between calls: drawing and hit tests both ask
 * overlay_row_boxes, so they agree as long as they get the same scene and row count. Geometry
 * stays in view units until it is multiplied by the unit for the canvas.
 */
#include "player/screens/overlay_lists.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>

#include "layout/layout_drawing.hpp"
#include "player/screens/menu_boxes.hpp"

namespace quillon {
namespace {

constexpr std::array kSlotListKeys{
    KeyBinding{Key::down, Command::next},      KeyBinding{Key::up, Command::previous},
    KeyBinding{Key::enter, Command::activate}, KeyBinding{Key::right, Command::activate},
    KeyBinding{Key::escape, Command::escape},
};

// Label and value sit one corner radius inside opposite edges, clear of the rounding, and share
// the box's middle line.
void draw_row(Canvas& canvas, const OverlayRow& row, const LayoutBox& box, const ColorSet& colors,
              float unit) {
  const Rect rect = pixel_rect(box, unit);
  canvas.fill_rounded_rect(rect, box.corner * unit, colors.text_fill);
  canvas.stroke_rounded_rect(rect, box.corner * unit, box.line * unit, colors.text_line);
  // Only the text dims, so a disabled row can still show the selected fill and outline.
  const Color text_color = row.disabled ? with_half_alpha(colors.text_line) : colors.text_line;
  const float middle = box.ver * unit;
  canvas.text({rect.x + box.corner * unit, middle}, row.label,
              {.font = FontSlot::default_regular,
               .size = box.text_size * unit,
               .color = text_color,
               .align = {HorizontalAlign::left, VerticalAlign::middle}});
  if (row.value.empty()) return;
  canvas.text({rect.x + rect.width - box.corner * unit, middle}, row.value,
              {.font = FontSlot::default_regular,
               .size = box.text_size * unit,
               .color = text_color,
               .align = {HorizontalAlign::right, VerticalAlign::middle}});
}

}  // namespace

Color with_half_alpha(Color color) {
  // The shift rounds down: 255 becomes 127 and 1 becomes 0.
  return Color::from_rgba(color.r(), color.g(), color.b(), color.a() >> 1);
}

Rect pixel_rect(const LayoutBox& box, float unit) {
  // hor and ver are the box's centre: at unit 50, hor 0 and width 4 give x -100 and width 200.
  return {(box.hor - box.width / 2) * unit, (box.ver - box.height / 2) * unit, box.width * unit,
          box.height * unit};
}

// One row per entry in the same order, so a row index is also the slot's index in the list.
std::vector<OverlayRow> slot_rows(std::span<const SlotEntry> entries, bool disable_empty) {
  std::vector<OverlayRow> rows;
  rows.reserve(entries.size());
  for (const SlotEntry& entry : entries) {
    rows.push_back({.label = entry.slot.is_quick() ? std::string("Quick Save")
                                                   : fmt::format("Slot {}", entry.slot.number()),
                    .value = format_slot_time(entry.modified),
                    .disabled = disable_empty && !entry.modified});
  }
  return rows;
}

std::vector<LayoutBox> overlay_row_boxes(const SceneSettings& scene, std::size_t count) {
  const LayoutBox menu = scene.layout_box(LayoutBoxName::menu, "");
  std::vector<LayoutBox> rows = stack_boxes(menu, count, 2 * menu.height);
  const ReaderLook& look = scene.reader_look();
  // Text that is not enlarged keeps the boxes as stacked, and a view height of zero would leave no
  // room to fit into.
  if (look.text_scale > 1 && look.view_height > 0) {
    // The title's pill rests on the first row: the room starts below it.
    const float margin = kViewMargin;
    // These point into rows, so rows must not grow while they are in use.
    std::vector<LayoutBox*> boxes;
    for (LayoutBox& row : rows) boxes.push_back(&row);
    // A view 10 high with name size 0.4 gives a room from -4.3 to 4.9. The 1.5 is also the pill's
    // height factor in draw_overlay_list, so the two must change together.
    keep_in_view(boxes, -look.view_height / 2 + margin + 1.5f * menu.name_size,
                 look.view_height / 2 - margin);
  }
  return rows;
}

std::optional<std::size_t> overlay_row_at(const SceneSettings& scene, std::size_t count,
                                          Point view_point) {
  const std::vector<LayoutBox> rows = overlay_row_boxes(scene, count);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (hit_test(rows[i], view_point)) return i;
  }
  return std::nullopt;
}

void draw_overlay_list(Canvas& canvas, std::string_view title, std::span<const OverlayRow> rows,
                       std::optional<std::size_t> selected, const SceneSettings& scene,
                       float unit) {
  if (rows.empty()) return;
  const std::vector<LayoutBox> boxes = overlay_row_boxes(scene, rows.size());
  const ColorSet normal = scene.color_set(ColorArea::menu, ColorState::normal, "");
  const ColorSet select = scene.color_set(ColorArea::menu, ColorState::select, "");
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const ColorState state = selected == i ? ColorState::select : ColorState::normal;
    LayoutBox box = boxes[i];
    // The outline is changed on a copy, since the title's pill takes its line from the first box
    // as laid out.
    box.line = scene.outline(box.line, state);
    draw_row(canvas, rows[i], box, state == ColorState::select ? select : normal, unit);
  }
  if (title.empty()) return;
  const LayoutBox& first = boxes.front();
  // The pill rests on the first row's top edge instead of straddling it: centred on the edge,
  // a pill 1.5 name sizes high would cover the first row's label with the default sizes.
  const float pill_height = 1.5f * first.name_size;
  draw_name_tag(canvas,
                {.left = first.hor - first.width / 2 + first.corner,
                 .top = first.ver - first.height / 2 - pill_height / 2,
                 .height = pill_height,
                 .corner = first.corner,
                 .name_size = first.name_size,
                 .line = first.line},
                title, normal.name_line, normal.name_fill, unit);
}

void draw_slot_picture(Canvas& canvas, const LoadedImage& picture, std::string_view time,
                       std::size_t count, const SceneSettings& scene, float unit) {
  // No rows means no first box, and the picture's width and the unit are divisors below.
  if (count == 0 || picture.width <= 0 || picture.height <= 0 || !(unit > 0)) return;
  const LayoutBox first = overlay_row_boxes(scene, count).front();
  const float gap = 2 * first.height;
  const float half_window = static_cast<float>(canvas.size().width) / unit / 2;
  // One gap parts the picture from the list and one from the window's edge: with half a window of
  // 10, a list 6 wide at 0 and rows 0.5 high, 10 - 3 - 2 leaves 5.
  const float right_room = half_window - (first.hor + first.width / 2) - 2 * gap;
  const float left_room = (first.hor - first.width / 2) + half_window - 2 * gap;
  // The right side wins whenever the least width fits there, even if the left is roomier;
  // otherwise the wider side is taken.
  const bool right = right_room >= kSlotPictureLeastWidth || right_room >= left_room;
  const float width = std::min(kSlotPictureWidth, right ? right_room : left_room);
  // A picture squeezed below the least width is left out, and its time with it.
  if (width < kSlotPictureLeastWidth) return;
  // Keeps the picture's proportions: 4 wide from 1600 x 900 gives 2.25.
  const float height =
      width * static_cast<float>(picture.height) / static_cast<float>(picture.width);
  const float left =
      right ? first.hor + first.width / 2 + gap : first.hor - first.width / 2 - gap - width;
  const Rect rect{left * unit, (first.ver - first.height / 2) * unit, width * unit, height * unit};
  const ColorSet colors = scene.color_set(ColorArea::menu, ColorState::normal, "");
  canvas.fill_image_rect(picture.id, rect, 1);
  if (first.line > 0) {
    canvas.stroke_rounded_rect(rect, 0, first.line * unit, colors.text_line);
  }
  if (time.empty()) return;
  canvas.text({rect.x, rect.y + rect.height + first.text_size * unit}, time,
              {.font = FontSlot::default_regular,
               .size = first.text_size * unit,
               .color = colors.text_line,
               .align = {HorizontalAlign::left, VerticalAlign::top}});
}

SpokenList spoken_list(std::string_view title, std::span<const OverlayRow> rows,
                       std::optional<std::size_t> selected) {
  SpokenList spoken{.title = std::string(title), .selected = {}};
  // An index past the end leaves the selection unspoken while the title is kept.
  if (selected && *selected < rows.size()) {
    const OverlayRow& row = rows[*selected];
    spoken.selected = row.value.empty() ? row.label : row.label + ", " + row.value;
  }
  return spoken;
}

void draw_backdrop(Canvas& canvas, Color overlay) {
  const PixelSize size = canvas.size();
  const float width = static_cast<float>(size.width);
  const float height = static_cast<float>(size.height);
  canvas.fill_rect({-width / 2, -height / 2, width, height}, overlay);
}

std::optional<Command> slot_list_command(const KeyInput& key) {
  return bound_command(kSlotListKeys, key);
}

void select_slot_at(std::size_t& selected, std::span<const SlotEntry> slots,
                    std::optional<Point> view_point, const OverlayContext& context) {
  // Off the rows or without a point the old selection stays, so moving the pointer away does not
  // clear it.
  if (!view_point) return;
  if (auto row = overlay_row_at(context.scene, slots.size(), *view_point)) selected = *row;
}

// Makes its rows with the same slot_rows call as draw_slot_list, so voice and screen carry the
// same labels and times.
SpokenList spoken_slot_list(SlotListLook look, std::span<const SlotEntry> slots,
                            std::size_t selected) {
  return spoken_list(look.title, slot_rows(slots, look.disable_empty), selected);
}

void draw_slot_list(SlotListLook look, std::span<const SlotEntry> slots, std::size_t selected,
                    Canvas& canvas, const OverlayContext& context) {
  draw_overlay_list(canvas, look.title, slot_rows(slots, look.disable_empty), selected,
                    context.scene, context.unit);
  // The index check guards slots[selected]; the picture is drawn only when the context lends one.
  if (context.slot_picture && selected < slots.size()) {
    draw_slot_picture(canvas, *context.slot_picture, format_slot_time(slots[selected].modified),
                      slots.size(), context.scene, context.unit);
  }
}

}  // namespace quillon
