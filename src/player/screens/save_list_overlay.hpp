// The save list over the story: the eleven slots, the quick slot first; the selected slot is
// saved to with Enter, Right or a click (the player asks first when the slot holds a save).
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
struct SaveList {
  std::vector<SlotEntry> slots;
  std::size_t selected = 0;  // the slot's index, the quick slot 0
  friend bool operator==(const SaveList&, const SaveList&) = default;
};
}  // namespace overlay

// Down and Up move the selection with the navigate sound, Enter and Right save to the selected
// slot, Escape goes back to the pause menu.
OverlayResult overlay_key(overlay::SaveList& list, const KeyInput& key, Modifiers modifiers,
                          const OverlayContext& context);
// A left click on a row saves to its slot; elsewhere to the selected slot.
OverlayResult overlay_click(overlay::SaveList& list, MouseButton button,
                            std::optional<Point> view_point, const OverlayContext& context);
// Selects the row under the pointer; off the rows the selection stays.
HoverTarget overlay_hover(overlay::SaveList& list, std::optional<Point> view_point,
                          const OverlayContext& context);
// The "Save Game" list, empty slots included.
// Beside it the selected slot's picture with its time, when the context has one.
// What self-voicing says: "Save Game", and the selected slot with its time or "Empty".
SpokenList overlay_spoken(const overlay::SaveList& list, const OverlayContext& context);
void draw_overlay(const overlay::SaveList& list, Canvas& canvas, const OverlayContext& context);

}  // namespace quillon
