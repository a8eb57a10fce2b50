// The load list over the story: the eleven slots, those without a file disabled and passed
// over by Up and Down; the selected slot is loaded with Enter, Right or a click (the player asks
// first when progress would be lost).
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "canvas/canvas.hpp"
#include "canvas/window_event.hpp"
#include "player/screens/overlay_action.hpp"
#include "player/state/save_slots.hpp"
#include "util/geometry.hpp"

namespace quillon {

namespace overlay {
struct LoadList {
  std::vector<SlotEntry> slots;
  std::size_t selected = 0;
  friend bool operator==(const LoadList&, const LoadList&) = default;
};
}  // namespace overlay

// Down and Up move to the next slot with a file (navigate sound), Enter and Right load the
// selected slot when it has one, Escape closes the list.
OverlayResult overlay_key(overlay::LoadList& list, const KeyInput& key, Modifiers modifiers,
                          const OverlayContext& context);
// A left click on a row selects it and loads its slot when it has a file; elsewhere the
// selected slot.
OverlayResult overlay_click(overlay::LoadList& list, MouseButton button,
                            std::optional<Point> view_point, const OverlayContext& context);
// Selects the row under the pointer, an empty one too; off the rows the selection stays.
HoverTarget overlay_hover(overlay::LoadList& list, std::optional<Point> view_point,
                          const OverlayContext& context);
// The "Load Game" list, the empty slots' rows disabled.
// Beside it the selected slot's picture with its time, when the context has one.
// What self-voicing says: "Load Game", and the selected slot with its time or "Empty".
SpokenList overlay_spoken(const overlay::LoadList& list, const OverlayContext& context);
void draw_overlay(const overlay::LoadList& list, Canvas& canvas, const OverlayContext& context);

}  // namespace quillon
