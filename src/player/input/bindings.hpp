// The reader's keys, as one table per overlay: which command a pressed key gives. This is the
// only code that looks at keys; the player acts on the commands.
#pragma once

#include <cstdint>
#include <optional>

#include "shell/window_event.hpp"

namespace quillon {

// Which layer takes the keys: the story (no overlay) or one of the overlays.
enum class InputLayer : std::uint8_t {
  story,
  pause_menu,
  settings_menu,
  characters,
  save_list,
  load_list,
  unsaved_dialog,
};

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
};

// The command of a pressed key in the layer, if it has one.
std::optional<Command> key_command(InputLayer layer, const KeyInput& key, Modifiers modifiers);

}  // namespace quillon
