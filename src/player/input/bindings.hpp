// The reader's commands and the keys that give them. Each layer reads its keys in one place:
// the story layer here, each overlay in its own file under screens/, all through a table of
// bindings; the player and the overlays act on the commands.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "canvas/window_event.hpp"

namespace quillon {

enum class Command : std::uint8_t {
  toggle_auto,
  forward,   // advance forward (skip with Control) / activate / raise a value
  backward,  // advance backward (skip with Control) / lower a value
  next,      // Down
  previous,  // Up
  escape,
  activate,  // Enter where Enter acts
  toggle_controls,
  open_load_list,
  quick_load,
  quick_save,
  open_save_list,
  toggle_fullscreen,     // F11, Alt+Enter: in every layer
  toggle_mute,           // M: in every layer
  reload,                // F5: in every layer
  toggle_self_voicing,   // V: in every layer
  text_larger,           // Control+Plus: in every layer
  text_smaller,          // Control+Minus: in every layer
  text_reset,            // Control+0: in every layer
  toggle_high_contrast,  // Control+Shift+H: in every layer
  open_history,          // PageUp in the story
  page_up,
  page_down,
};

struct KeyBinding {
  Key key;
  Command command;
};

// The command of a pressed key in the table, if it has one; a released key has none.
std::optional<Command> bound_command(std::span<const KeyBinding> table, const KeyInput& key);

// The story layer (no overlay open): the named keys, and with Control the shortcuts by the
// key's text.
std::optional<Command> story_key_command(const KeyInput& key, Modifiers modifiers);

// The keys that act whatever is open, before any layer reads them: F11 and Alt+Enter switch the
// full screen, M (without Control, Alt or Super) mutes and unmutes, F5 loads the story again,
// V (without Control, Alt or Super) switches self-voicing; with Control, Plus (or the = key it
// shares) and Minus make the text larger and smaller, 0 resets it, and Shift+H switches high
// contrast.
std::optional<Command> any_layer_key_command(const KeyInput& key, Modifiers modifiers);

}  // namespace quillon
