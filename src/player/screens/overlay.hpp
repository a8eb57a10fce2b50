// The overlays the player shows over its screen, one alternative each (None: the story itself
// takes the input), and the calls that hand a key, a click, the pointer's hover or a redraw to
// the open one. Each overlay lives in its own file beside this one, with its state, its keys,
// clicks, hover and drawing; adding one is its file, its alternative here and, when it asks for
// something new, an action in overlay_action.hpp that the player carries out.
#pragma once

#include <optional>
#include <variant>

#include "canvas/canvas.hpp"
#include "canvas/window_event.hpp"
#include "player/screens/characters_overlay.hpp"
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

using Overlay =
    std::variant<overlay::None, overlay::PauseMenu, overlay::SettingsMenu, overlay::Characters,
                 overlay::SaveList, overlay::LoadList, overlay::Unsaved, overlay::History>;

// The open overlay's answer to a key, a click and the pointer (a point in view units from the
// window centre; none while the window has no size). With no overlay open they do nothing:
// the story's input is the player's own.
OverlayResult overlay_key(Overlay& open, const KeyInput& key, Modifiers modifiers,
                          const OverlayContext& context);
OverlayResult overlay_click(Overlay& open, MouseButton button, std::optional<Point> view_point,
                            const OverlayContext& context);
HoverTarget overlay_hover(Overlay& open, std::optional<Point> view_point,
                          const OverlayContext& context);
// The wheel turned (`dy` notches, up above 0), for the overlays that scroll; the others and
// no overlay do nothing with it.
OverlayResult overlay_wheel(Overlay& open, float dy, const OverlayContext& context);
// Before a frame is drawn: the overlays whose layout needs the canvas's fonts (the history's
// wrapped rows) lay themselves out, so that keys and the pointer act on what is drawn.
void fit_overlay(Overlay& open, Canvas& canvas, const OverlayContext& context);

// The backdrop in the style's overlay colour over the whole window, then the open overlay;
// nothing with none open.
void draw_overlay(const Overlay& open, Canvas& canvas, const OverlayContext& context);

}  // namespace quillon
