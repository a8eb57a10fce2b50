// The unsaved-progress question, asked before the reader leaves (exit, or back to the title)
// with progress that no save holds: save and leave, leave without saving, or cancel.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "canvas/canvas.hpp"
#include "canvas/window_event.hpp"
#include "player/screens/overlay_action.hpp"
#include "player/screens/overlay_lists.hpp"
#include "util/geometry.hpp"

namespace quillon {

// The three buttons in row order.
enum class UnsavedButton : std::uint8_t { save, leave_without_saving, cancel };
inline constexpr std::size_t kUnsavedButtonCount = 3;

namespace overlay {
struct Unsaved {
  UnsavedVariant variant = UnsavedVariant::exit;
  UnsavedButton selected = UnsavedButton::save;
  friend bool operator==(const Unsaved&, const Unsaved&) = default;
};
}  // namespace overlay

// The three buttons' rows, save first and cancel last.
std::vector<OverlayRow> unsaved_rows(UnsavedVariant variant);

// Down and Up move the selection round the three buttons (silently), Enter and Right press
// the selected one, Escape cancels.
OverlayResult overlay_key(overlay::Unsaved& unsaved, const KeyInput& key, Modifiers modifiers,
                          const OverlayContext& context);
// A left click on a button presses it; elsewhere it presses the selected button.
OverlayResult overlay_click(overlay::Unsaved& unsaved, MouseButton button,
                            std::optional<Point> view_point, const OverlayContext& context);
// Selects the button under the pointer; off the buttons the selection stays.
HoverTarget overlay_hover(overlay::Unsaved& unsaved, std::optional<Point> view_point,
                          const OverlayContext& context);
// What self-voicing says: "Unsaved Progress", and the selected button.
SpokenList overlay_spoken(const overlay::Unsaved& unsaved, const OverlayContext& context);
// The "Unsaved Progress" list of the three buttons.
void draw_overlay(const overlay::Unsaved& unsaved, Canvas& canvas, const OverlayContext& context);

}  // namespace quillon
