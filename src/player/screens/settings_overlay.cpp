/*
 * Shows the user settings as list rows and changes them by key or click. The values and the
 * selection live in the user settings reached through the context, so the overlay itself holds
 * only the measured spans of the value texts. overlay_fit fills those spans from the same rows and
 * boxes that drawing uses, and overlay_click compares the pointer with them, so the fit has to
 * follow a change of values or scale before clicks can hit the arrows. Escape asks the caller to
 * store the settings.
 */
#include "player/screens/settings_overlay.hpp"

#include <fmt/format.h>

#include <array>
#include <string>
#include <string_view>
#include <utility>

#include "player/input/bindings.hpp"

namespace quillon {
namespace {

// Left and Right change values here, and Enter is not bound.
constexpr std::array kSettingsKeys{
    KeyBinding{Key::down, Command::next},     KeyBinding{Key::up, Command::previous},
    KeyBinding{Key::right, Command::forward}, KeyBinding{Key::left, Command::backward},
    KeyBinding{Key::escape, Command::escape},
};

// A ranged value is drawn between these two.
constexpr std::string_view kLowerArrow = "◀ ";
// Both arrows include their space, and overlay_fit measures these same constants, so the click
// spans follow the drawn text if they change.
constexpr std::string_view kRaiseArrow = " ▶";

// In UserSettingKind order.
constexpr std::array<std::string_view, kUserSettingKindCount> kSettingLabels{
    "Text Speed",      "Line Speed",    "Transition Speed",
    "Auto-Play Speed", "Show Controls", "Sound Volume"};

// A switch is "On" only above 0.5, so exactly 0.5 reads "Off". The volume is a fraction shown as a
// percentage: 0.8 becomes 80.
std::string row_value(const UserSettingRow& row) {
  switch (row.kind) {
    case UserSettingKind::show_controls:
      return row.value > 0.5f ? "On" : "Off";
    case UserSettingKind::sound_volume:
      return fmt::format("{}{:.0f}%{}", kLowerArrow, row.value * 100, kRaiseArrow);
    default:
      return fmt::format("{}{:.1f}×{}", kLowerArrow, row.value, kRaiseArrow);
  }
}

// The value as it is said: the arrows are for the eye.
std::string spoken_value(const UserSettingRow& row) {
  switch (row.kind) {
    case UserSettingKind::show_controls:
      return row.value > 0.5f ? "On" : "Off";
    case UserSettingKind::sound_volume:
      return fmt::format("{:.0f} percent", row.value * 100);
    default:
      return fmt::format("{:.1f} times", row.value);
  }
}

}  // namespace

std::vector<OverlayRow> settings_rows(const UserSettings& settings) {
  std::vector<OverlayRow> rows;
  rows.reserve(settings.rows().size());
  for (const UserSettingRow& row : settings.rows()) {
    // The kind itself is the index into the labels, unchecked, so the label order has to match the
    // enum.
    rows.push_back({.label = std::string(kSettingLabels[static_cast<std::size_t>(row.kind)]),
                    .value = row_value(row)});
  }
  return rows;
}

OverlayResult overlay_key(overlay::SettingsMenu&, const KeyInput& key, Modifiers,
                          const OverlayContext& context) {
  const std::optional<Command> command = bound_command(kSettingsKeys, key);
  if (!command) return {};
  // The context is const but refers to the settings themselves, so the changes below reach
  // everyone who reads them.
  UserSettings& settings = context.user_settings;
  switch (*command) {
    case Command::next:
      settings.select_next();
      return {InterfaceSound::navigate, action::Stay{}};
    case Command::previous:
      settings.select_previous();
      return {InterfaceSound::navigate, action::Stay{}};
    case Command::forward:
      settings.increase();
      return {InterfaceSound::navigate, action::Stay{}};
    case Command::backward:
      settings.decrease();
      return {InterfaceSound::navigate, action::Stay{}};
    case Command::escape:
      return {InterfaceSound::back, action::StoreSettings{}};
    default:
      return {};
  }
}

OverlayResult overlay_click(overlay::SettingsMenu& settings, MouseButton button,
                            std::optional<Point> view_point, const OverlayContext& context) {
  UserSettings& user = context.user_settings;
  if (button != MouseButton::left || !view_point) return {};
  const std::optional<std::size_t> row =
      overlay_row_at(context.scene, user.rows().size(), *view_point);
  if (!row) return {};
  // The row is selected before its value is looked at, so a click on the label alone still moves
  // the selection.
  user.select(*row);
  const OverlayResult navigated{InterfaceSound::navigate, action::Stay{}};
  // Before the first measurement, or after one with no usable scale, there are no spans, and the
  // click only selects.
  if (*row >= settings.values.size()) return navigated;
  const ValueSpan& value = settings.values[*row];
  const float x = view_point->x;
  // A switch has no arrows: a click anywhere on its word calls increase(), whichever state it
  // shows.
  if (user.rows()[*row].kind == UserSettingKind::show_controls) {
    if (x >= value.left && x <= value.right) user.increase();
    return navigated;
  }
  // The arrows are small: each takes the click from the row's edge of the value on.
  const LayoutBox box = overlay_row_boxes(context.scene, user.rows().size())[*row];
  // The lowering zone reaches one text size further left than the arrow, the raising zone out to
  // the box's right edge. With left 2.75, lower_end 3, raise_start 3.5, text size 0.3 and the edge
  // at 4, x from 2.45 to 3 lowers and from 3.5 to 4 raises; the number between only selects.
  if (x >= value.left - box.text_size && x <= value.lower_end) {
    user.decrease();
  } else if (x >= value.raise_start && x <= box.hor + box.width / 2) {
    user.increase();
  }
  return navigated;
}

void overlay_fit(overlay::SettingsMenu& settings, Canvas& canvas, const OverlayContext& context) {
  // Cleared before the scale is checked, so that spans from an earlier frame are not kept when
  // nothing can be measured.
  settings.values.clear();
  // Written as a negation so that NaN is turned away along with zero and negatives; the widths
  // below are divided by the unit.
  if (!(context.unit > 0)) return;
  const std::vector<OverlayRow> rows = settings_rows(context.user_settings);
  const std::vector<LayoutBox> boxes = overlay_row_boxes(context.scene, rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const LayoutBox& box = boxes[i];
    const float size = box.text_size * context.unit;
    const auto width = [&](std::string_view text) {
      // Text is measured in pixels at the drawn size, then brought back to view units, in which
      // clicks arrive.
      return canvas.measure_text(FontSlot::default_regular, size, text) / context.unit;
    };
    // As drawn: right-aligned at the box's right edge less its corner.
    const float right = box.hor + box.width / 2 - box.corner;
    // For a box at hor 0, 8 wide with corner 0.25, right is 3.75; a value 1 wide then starts at
    // 2.75, and arrows 0.25 wide put lower_end at 3 and raise_start at 3.5.
    const float left = right - width(rows[i].value);
    const bool arrows = context.user_settings.rows()[i].kind != UserSettingKind::show_controls;
    // One span is added for each row, in row order, because overlay_click finds them by row index.
    // A switch gets its whole word as both parts.
    settings.values.push_back({.left = left,
                               .lower_end = arrows ? left + width(kLowerArrow) : right,
                               .raise_start = arrows ? right - width(kRaiseArrow) : left,
                               .right = right});
  }
}

HoverTarget overlay_hover(overlay::SettingsMenu&, std::optional<Point>, const OverlayContext&) {
  return HoverTarget::screen_below;
}

SpokenList overlay_spoken(const overlay::SettingsMenu&, const OverlayContext& context) {
  const UserSettings& settings = context.user_settings;
  SpokenList spoken{.title = "Settings", .selected = {}};
  // With no rows, or a selection past the end, only the title is spoken.
  if (settings.selected() < settings.rows().size()) {
    const UserSettingRow& row = settings.rows()[settings.selected()];
    spoken.selected = fmt::format("{}, {}", kSettingLabels[static_cast<std::size_t>(row.kind)],
                                  spoken_value(row));
  }
  return spoken;
}

void draw_overlay(const overlay::SettingsMenu&, Canvas& canvas, const OverlayContext& context) {
  const std::vector<OverlayRow> rows = settings_rows(context.user_settings);
  std::optional<std::size_t> selected;
  // Without rows the selection stays empty, as an index would point at nothing.
  if (!rows.empty()) selected = context.user_settings.selected();
  draw_overlay_list(canvas, "Settings", rows, selected, context.scene, context.unit);
}

}  // namespace quillon
