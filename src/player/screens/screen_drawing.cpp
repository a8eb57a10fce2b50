/*
 * Draws titles, menus and choice lists, and the chosen entry as it turns into the dialog box.
 * Boxes are kept in view units and passed on with the pixel scale, and their colours come from the
 * scene by area, state and speaker. Menus and choices go through the same default box; the turning
 * entry uses it too, with box and colours blended, unless a layout draws it instead. The mix
 * overloads build on each other, from single numbers up to whole boxes and colour sets.
 */
#include "player/screens/screen_drawing.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <vector>

#include "layout/layout_drawing.hpp"
#include "player/screens/menu_boxes.hpp"

namespace quillon {
namespace {

// Linear blend: s = 0 gives exactly `from` and s = 1 exactly `to`. It does not clamp s; callers
// keep it in range.
float mix(float from, float to, float s) {
  return from * (1 - s) + to * s;
}

// Rounds before the cast, which would otherwise cut the fraction off: halfway from 0 to 255 is
// 127.5 and becomes 128. The clamp keeps the value inside a byte, as converting an out-of-range
// float is undefined.
std::uint8_t mix_channel(std::uint8_t from, std::uint8_t to, float s) {
  const float value = std::round(mix(from, to, s));
  return static_cast<std::uint8_t>(std::clamp(value, 0.0f, 255.0f));
}

Color mix(Color from, Color to, float s) {
  return Color::from_rgba(mix_channel(from.r(), to.r(), s), mix_channel(from.g(), to.g(), s),
                          mix_channel(from.b(), to.b(), s), mix_channel(from.a(), to.a(), s));
}

// Each field is named here by hand; a field added to LayoutBox but not here would fall back to its
// default during the blend.
LayoutBox mix(const LayoutBox& from, const LayoutBox& to, float s) {
  return {.hor = mix(from.hor, to.hor, s),
          .ver = mix(from.ver, to.ver, s),
          .width = mix(from.width, to.width, s),
          .height = mix(from.height, to.height, s),
          .corner = mix(from.corner, to.corner, s),
          .line = mix(from.line, to.line, s),
          .text_size = mix(from.text_size, to.text_size, s),
          .name_size = mix(from.name_size, to.name_size, s)};
}

ColorSet mix(const ColorSet& from, const ColorSet& to, float s) {
  return {.text_line = mix(from.text_line, to.text_line, s),
          .text_fill = mix(from.text_fill, to.text_fill, s),
          .name_line = mix(from.name_line, to.name_line, s),
          .name_fill = mix(from.name_fill, to.name_fill, s)};
}

// A choice shows its dialog's first line only (or none when the first block has no lines).
std::span<const std::string_view> first_line_of(const DialogBlock* block,
                                                std::array<std::string_view, 1>& storage) {
  if (block == nullptr || block->lines.empty()) return {};
  // The returned span points into the caller's storage, and the text itself still belongs to the
  // dialog, so both have to outlive the drawing call.
  storage[0] = block->lines.front().text;
  return storage;
}

const DialogBlock* first_block(const DialogScript& dialog) {
  return dialog.blocks.empty() ? nullptr : &dialog.blocks.front();
}

// An event without a dialog gives null, as does a dialog without blocks; the entry is then drawn
// with no text and no name.
const DialogBlock* first_block(const EventDialogs& dialogs, EventId event) {
  const auto found = dialogs.find(event);
  return found == dialogs.end() ? nullptr : first_block(found->second);
}

}  // namespace

void draw_title_text(Canvas& canvas, std::string_view title, float title_size, Color color,
                     const SceneSettings& scene, float unit, float view_height) {
  if (title.empty()) return;
  const float list_ver = scene.layout_field(LayoutBoxName::list, LayoutField::ver, "");
  // Above the list as the formula says, but with the default list (ver -4) and title size
  // (1.2) that is 5.2 units above the centre of a view only 4.5 units high: the title is
  // lowered until the whole of its text, ascender to descender, is inside the view.
  const FontMetrics metrics = canvas.font_metrics(FontSlot::default_regular, title_size * unit);
  // Pixels with y growing downwards, so the view's top edge is negative. The descender is negative
  // too, and subtracting it adds its depth. At unit 100, a view 4.5 high and text 140 pixels tall
  // give -225 + 140 = -85.
  const float lowest_top = -view_height / 2 * unit + (metrics.ascender - metrics.descender);
  // The larger value is the lower one on screen: with list ver -4 and size 1.2 the formula gives
  // -520 at unit 100, so -85 wins and the bottom lies at -0.85 view units.
  const float bottom = std::max((list_ver - title_size) * unit, lowest_top) / unit;
  canvas.text({0, bottom * unit}, title,
              {.font = FontSlot::default_regular,
               .size = title_size * unit,
               .color = color,
               .align = {HorizontalAlign::center, VerticalAlign::bottom}});
}

void draw_menu(Canvas& canvas, const MenuList& menu, const SceneSettings& scene, float unit) {
  // Menu items have no speaker, so the two colour sets are looked up once for the whole menu.
  const ColorSet normal = scene.color_set(ColorArea::choice, ColorState::normal, "");
  const ColorSet select = scene.color_set(ColorArea::choice, ColorState::select, "");
  for (std::size_t i = 0; i < menu.items.size(); ++i) {
    const std::array<std::string_view, 1> lines{menu_item_label(menu.items[i].kind)};
    const ColorState state = menu.selected == i ? ColorState::select : ColorState::normal;
    // A copy, because the outline depends on the state and must not be written back into the
    // menu's own box.
    LayoutBox box = menu.items[i].box;
    box.line = scene.outline(box.line, state);
    draw_default_box(canvas, box, state == ColorState::select ? select : normal, unit,
                     {.lines = lines, .reveal = std::nullopt, .name = {}});
  }
}

void draw_choices(Canvas& canvas, Direction direction, std::span<const ChoiceEntry> entries,
                  std::optional<std::size_t> selected, const EventDialogs& dialogs,
                  const SceneSettings& scene, float unit) {
  // The direction picks only the colour area; boxes, names and texts are handled alike both ways.
  const ColorArea area = direction == Direction::forward ? ColorArea::choice : ColorArea::revert;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const DialogBlock* block = first_block(dialogs, entries[i].event);
    const std::string_view speaker = block == nullptr ? std::string_view() : block->name;
    // Declared inside the loop and filled by first_line_of below; it lives until this entry's box
    // has been drawn.
    std::array<std::string_view, 1> storage;
    const ColorState state = selected == i ? ColorState::select : ColorState::normal;
    LayoutBox box = entries[i].box;
    box.line = scene.outline(box.line, state);
    // Colours are looked up for each entry, since the speaker can differ from one to the next.
    draw_default_box(canvas, box, scene.color_set(area, state, speaker), unit,
                     {.lines = first_line_of(block, storage),
                      .reveal = std::nullopt,
                      .name = speaker.empty() ? std::string_view() : scene.shown_name(speaker)});
  }
}

void draw_selecting(Canvas& canvas, const ChoiceEntry& entry, float progress,
                    const DialogScript& dialog, const SceneSettings& scene,
                    const DialogLayout* layout, float unit, Diagnostics& diagnostics) {
  const DialogBlock* block = first_block(dialog);
  const std::string_view speaker = block == nullptr ? std::string_view() : block->name;
  const std::string_view name = speaker.empty() ? std::string_view() : scene.shown_name(speaker);
  // The layout draws the finished state at once: neither progress nor the entry's box is used on
  // this path.
  if (layout != nullptr) {
    // As the dialog box will show the block once reading resumes at its second line: line 0
    // in full, nothing after it.
    std::vector<std::string_view> lines;
    if (block != nullptr) {
      for (const DialogLine& line : block->lines) lines.push_back(line.text);
    }
    std::optional<RevealPosition> reveal;
    if (!lines.empty()) reveal = RevealPosition{.line = 1, .shown = 0};
    draw_layout(canvas, *layout, scene, speaker, unit,
                {.lines = lines, .reveal = reveal, .name = name}, diagnostics);
    return;
  }
  // Fast at first and slowing towards the end: progress 0.5 gives about 0.71, so a box moving from
  // ver 0 to 2 is already at 1.41. The clamp matters because the sine falls again past 1, which
  // would move the box back.
  const float s = std::sin(std::clamp(progress, 0.0f, 1.0f) * std::numbers::pi_v<float> / 2);
  const LayoutBox box = mix(entry.box, scene.layout_box(LayoutBoxName::main, speaker), s);
  const ColorSet colors = mix(scene.color_set(ColorArea::choice, ColorState::select, speaker),
                              scene.color_set(ColorArea::dialog, ColorState::normal, speaker), s);
  std::array<std::string_view, 1> storage;
  draw_default_box(canvas, box, colors, unit,
                   {.lines = first_line_of(block, storage), .reveal = std::nullopt, .name = name});
}

}  // namespace quillon
