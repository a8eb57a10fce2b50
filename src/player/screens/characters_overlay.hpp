// The characters screen over the story: the list of characters with a display name and the
// selected one's description below it; a character is selected with Up and Down, the wheel or
// a click.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "canvas/canvas.hpp"
#include "canvas/window_event.hpp"
#include "player/screens/overlay_action.hpp"
#include "player/screens/overlay_lists.hpp"
#include "scene/scene_settings.hpp"
#include "util/geometry.hpp"

namespace quillon {

namespace overlay {
// Invariant: `selected` indexes the characters list, or the list is empty.
struct Characters {
  std::size_t selected = 0;
  friend bool operator==(const Characters&, const Characters&) = default;
};
}  // namespace overlay

// One row per character, in the order given, labelled with the character's shown name.
std::vector<OverlayRow> character_rows(std::span<const std::string> characters,
                                       const SceneSettings& scene);

// The "Characters" list and, when not empty, the selected character's description below it,
// starting half a row height below the last row at the rows' left edge.
void draw_characters_screen(Canvas& canvas, std::span<const OverlayRow> rows,
                            std::optional<std::size_t> selected, std::string_view description,
                            const SceneSettings& scene, float unit);

// Down and Up move the selection with the navigate sound (an empty list has none to move),
// Escape goes back to the pause menu.
OverlayResult overlay_key(overlay::Characters& characters, const KeyInput& key, Modifiers modifiers,
                          const OverlayContext& context);
// A left click on a character selects it (with the navigate sound); elsewhere nothing.
OverlayResult overlay_click(overlay::Characters& characters, MouseButton button,
                            std::optional<Point> view_point, const OverlayContext& context);
// The rows are not hovered: the screen below takes the pointer.
HoverTarget overlay_hover(overlay::Characters& characters, std::optional<Point> view_point,
                          const OverlayContext& context);
// What self-voicing says: "Characters", and the selected character's name and description.
SpokenList overlay_spoken(const overlay::Characters& characters, const OverlayContext& context);
void draw_overlay(const overlay::Characters& characters, Canvas& canvas,
                  const OverlayContext& context);

}  // namespace quillon
