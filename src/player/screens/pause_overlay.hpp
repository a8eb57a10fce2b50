// The pause menu over the story: Resume, History, Characters, Settings, Save, Load, Main Menu and
// Exit (the items present), moved through with Up and Down and activated with Right, Enter or a
// click.
#pragma once

#include <optional>

#include "canvas/canvas.hpp"
#include "canvas/window_event.hpp"
#include "player/menu_list.hpp"
#include "player/screens/overlay_action.hpp"
#include "util/geometry.hpp"

namespace quillon {

namespace overlay {
struct PauseMenu {
  MenuList menu;
  friend bool operator==(const PauseMenu&, const PauseMenu&) = default;
};
}  // namespace overlay

// Down and Up move the selection (wrapping round), Right and Enter activate the selected item
// with the confirm sound, Escape closes the menu.
OverlayResult overlay_key(overlay::PauseMenu& pause, const KeyInput& key, Modifiers modifiers,
                          const OverlayContext& context);
// A left click on an item selects and activates it; elsewhere it activates the selected item.
OverlayResult overlay_click(overlay::PauseMenu& pause, MouseButton button,
                            std::optional<Point> view_point, const OverlayContext& context);
// Selects the item under the pointer, or none.
HoverTarget overlay_hover(overlay::PauseMenu& pause, std::optional<Point> view_point,
                          const OverlayContext& context);
// What self-voicing says: "Paused", and the selected item's label.
SpokenList overlay_spoken(const overlay::PauseMenu& pause, const OverlayContext& context);
// The items as the title menu draws its own.
void draw_overlay(const overlay::PauseMenu& pause, Canvas& canvas, const OverlayContext& context);

}  // namespace quillon
