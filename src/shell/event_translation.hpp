// SDL events to our own WindowEvent values. Pure functions over SDL's event structs (and a small
// gesture state for touches), so the mapping is tested without a window.
#pragma once

#include <SDL.h>

#include <optional>
#include <vector>

#include "canvas/window_event.hpp"
#include "util/geometry.hpp"

namespace quillon {

Key logical_key(SDL_Keycode code);
Modifiers modifiers_from(Uint16 sdl_modifiers);

// The events one SDL event stands for (none for events of other windows or that nothing uses,
// and none for the mouse events the library makes up for touches: TouchGestures reads those).
// `modifiers` is the state last reported; a key event whose modifier state differs is preceded
// by ModifiersChanged, and `modifiers` is updated.
std::vector<WindowEvent> translate_event(const SDL_Event& event, Uint32 window_id,
                                         Modifiers& modifiers);

// A touch screen's fingers as the reader's gestures, read from the window events the player
// already knows: a tap is a left click where the finger was, and a swipe back (one finger moving
// from left to right over a quarter of the window's width, more across than up or down) is the
// Left key, which goes back. Anything else a finger does means nothing, and a second finger on
// the screen spoils the gesture until every finger has left it.
class TouchGestures {
 public:
  // How far a tap may wander, as a share of the window's smaller side.
  static constexpr float kTapSlop = 0.03f;
  // How far across a swipe back must go, as a share of the window's width.
  static constexpr float kSwipeShare = 0.25f;

  // The events a finger event stands for; `window` is the window's size in the units of its
  // pointer positions (a finger's position comes as a share of it).
  std::vector<WindowEvent> translate(const SDL_TouchFingerEvent& event, PixelSize window);

 private:
  struct Touch {
    SDL_FingerID finger;
    float start_x, start_y;  // window units
    bool wandered = false;   // went further than a tap may, at some moment
  };
  std::optional<Touch> touch_;         // the finger followed, while the gesture holds
  std::vector<SDL_FingerID> fingers_;  // every finger on the screen
};

}  // namespace quillon
