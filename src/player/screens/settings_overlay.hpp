// The settings menu over the story: one row per user setting, the selected row's value lowered
// with Left and raised with Right, or with a click on the value's ◀ and ▶. Its rows and
// selection are the user settings themselves, so a change takes effect at once; leaving with
// Escape writes them to their file (leaving any other way writes them when they changed).
#pragma once

#include <optional>
#include <vector>

#include "canvas/canvas.hpp"
#include "canvas/window_event.hpp"
#include "player/screens/overlay_action.hpp"
#include "player/screens/overlay_lists.hpp"
#include "player/user_settings/user_settings.hpp"
#include "util/geometry.hpp"

namespace quillon {

// Where a row's value text was last drawn, in view units from the window centre: a ranged
// value "◀ 1.5× ▶" from `left` to `right`, its "◀ " ending at `lower_end` and its " ▶"
// starting at `raise_start`; a switch's "On" or "Off" over the whole span.
struct ValueSpan {
  float left = 0;
  float lower_end = 0;
  float raise_start = 0;
  float right = 0;
  friend bool operator==(const ValueSpan&, const ValueSpan&) = default;
};

namespace overlay {
struct SettingsMenu {  // the selection lives in the user settings
  // One per row as measured for the last frame; empty before the first.
  std::vector<ValueSpan> values;
  friend bool operator==(const SettingsMenu&, const SettingsMenu&) = default;
};
}  // namespace overlay

// One row per user settings row, in row order: "Text Speed", "Line Speed", "Transition Speed",
// "Auto-Play Speed" with the value as "◀ 1.5× ▶"; "Show Controls" with "On" above 0.5, else
// "Off"; "Sound Volume" as a percentage, "◀ 80% ▶".
std::vector<OverlayRow> settings_rows(const UserSettings& settings);

// Down and Up select a row, Right and Left raise and lower its value (each with the navigate
// sound), Escape stores the settings and goes back to the pause menu.
OverlayResult overlay_key(overlay::SettingsMenu& settings, const KeyInput& key, Modifiers modifiers,
                          const OverlayContext& context);
// A left click on a row selects it; on the row's ◀ or ▶ it also lowers or raises the value, on
// a switch's value it flips it (each with the navigate sound). Off the rows nothing happens.
OverlayResult overlay_click(overlay::SettingsMenu& settings, MouseButton button,
                            std::optional<Point> view_point, const OverlayContext& context);
// Measures where each row's value is drawn, for the clicks.
void overlay_fit(overlay::SettingsMenu& settings, Canvas& canvas, const OverlayContext& context);
// The rows are not hovered: the screen below takes the pointer.
HoverTarget overlay_hover(overlay::SettingsMenu& settings, std::optional<Point> view_point,
                          const OverlayContext& context);
// What self-voicing says: "Settings", and the selected row's label and value in words
// ("Text Speed, 1.5 times", "Sound Volume, 80 percent", "Show Controls, On").
SpokenList overlay_spoken(const overlay::SettingsMenu& settings, const OverlayContext& context);
// The "Settings" list with the selected row; no rows draw nothing.
void draw_overlay(const overlay::SettingsMenu& settings, Canvas& canvas,
                  const OverlayContext& context);

}  // namespace quillon
