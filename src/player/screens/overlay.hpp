// The overlays the player shows over its screen, one alternative each (None: the story itself
// takes the input), and the calls that hand a key, a click, the pointer's hover, a turn of the
// wheel or a redraw to the open one. Each overlay lives in its own file beside this one, with its
// state, its keys, clicks, hover and drawing; adding one is its file, its alternative here and,
// when it asks for something new, an action in overlay_action.hpp that the player carries out.
#pragma once

#include <optional>
#include <variant>

#include "canvas/canvas.hpp"
#include "canvas/window_event.hpp"
#include "player/menu_list.hpp"
#include "player/screens/characters_overlay.hpp"
#include "player/screens/confirmation_overlay.hpp"
#include "player/screens/history_overlay.hpp"
#include "player/screens/load_list_overlay.hpp"
#include "player/screens/overlay_action.hpp"
#include "player/screens/pause_overlay.hpp"
#include "player/screens/save_list_overlay.hpp"
#include "player/screens/settings_overlay.hpp"
#include "player/screens/unsaved_overlay.hpp"
#include "util/geometry.hpp"

namespace quillon {

namespace overlay {
struct None {
  friend bool operator==(const None&, const None&) = default;
};
}  // namespace overlay

using Overlay = std::variant<overlay::None, overlay::PauseMenu, overlay::SettingsMenu,
                             overlay::Characters, overlay::SaveList, overlay::LoadList,
                             overlay::Unsaved, overlay::Confirmation, overlay::History>;

// The open overlay's answer to a key, a click and the pointer (a point in view units from the
// window centre; none while the window has no size). With no overlay open they do nothing:
// the story's input is the player's own.
OverlayResult overlay_key(Overlay& open, const KeyInput& key, Modifiers modifiers,
                          const OverlayContext& context);
OverlayResult overlay_click(Overlay& open, MouseButton button, std::optional<Point> view_point,
                            const OverlayContext& context);
HoverTarget overlay_hover(Overlay& open, std::optional<Point> view_point,
                          const OverlayContext& context);
// One notch of the wheel, down (`Direction::forward`) or up. An overlay that has no
// `overlay_wheel` of its own takes it as the Down or Up key.
OverlayResult overlay_wheel(Overlay& open, Direction direction, const OverlayContext& context);

// What self-voicing says of the open overlay (overlay_spoken of its own); nothing with none
// open.
SpokenList overlay_spoken(const Overlay& open, const OverlayContext& context);

// Before each drawing, an overlay with an `overlay_fit` of its own measures with the canvas's
// fonts what its clicks need to know (where a text was drawn); the others need nothing.
void fit_overlay(Overlay& open, Canvas& canvas, const OverlayContext& context);

// The backdrop in the style's overlay colour over the whole window, then the open overlay;
// nothing with none open.
void draw_overlay(const Overlay& open, Canvas& canvas, const OverlayContext& context);

}  // namespace quillon
