// The settings menu over the story: one row per user setting, the selected row's value lowered
// with Left and raised with Right. Its rows and selection are the user settings themselves, so
// a change takes effect at once; leaving with Escape writes them to their file.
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

namespace overlay {
struct SettingsMenu {  // the selection lives in the user settings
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
// Clicks do nothing here.
OverlayResult overlay_click(overlay::SettingsMenu& settings, MouseButton button,
                            std::optional<Point> view_point, const OverlayContext& context);
// The rows are not hovered: the screen below takes the pointer.
HoverTarget overlay_hover(overlay::SettingsMenu& settings, std::optional<Point> view_point,
                          const OverlayContext& context);
// The "Settings" list with the selected row; no rows draw nothing.
void draw_overlay(const overlay::SettingsMenu& settings, Canvas& canvas,
                  const OverlayContext& context);

}  // namespace quillon
