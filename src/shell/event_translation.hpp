// SDL events to our own WindowEvent values. Pure functions over SDL's event structs, so the
// mapping is tested without a window.
#pragma once

#include <SDL.h>

#include <optional>
#include <vector>

#include "canvas/window_event.hpp"

namespace quillon {

Key logical_key(SDL_Keycode code);
Modifiers modifiers_from(Uint16 sdl_modifiers);

// The events one SDL event stands for (none for events of other windows or that nothing uses).
// `modifiers` is the state last reported; a key event whose modifier state differs is preceded
// by ModifiersChanged, and `modifiers` is updated.
std::vector<WindowEvent> translate_event(const SDL_Event& event, Uint32 window_id,
                                         Modifiers& modifiers);

}  // namespace quillon
