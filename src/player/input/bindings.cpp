#include "player/input/bindings.hpp"

#include <array>
#include <string_view>

namespace quillon {
namespace {

constexpr std::array kStoryKeys{
    KeyBinding{Key::space, Command::toggle_auto}, KeyBinding{Key::right, Command::forward},
    KeyBinding{Key::enter, Command::forward},     KeyBinding{Key::left, Command::backward},
    KeyBinding{Key::down, Command::next},         KeyBinding{Key::up, Command::previous},
    KeyBinding{Key::escape, Command::escape},     KeyBinding{Key::page_up, Command::open_history},
};

// Control shortcuts of the story layer go by the key's text: exactly one character that is,
// in ASCII upper case, H, O or S.
std::optional<Command> control_shortcut(const KeyInput& key, Modifiers modifiers) {
  if (key.key != Key::character || key.text.size() != 1) return std::nullopt;
  char c = key.text[0];
  if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  switch (c) {
    case 'H':
      return Command::toggle_controls;
    case 'O':
      return modifiers.shift ? Command::quick_load : Command::open_load_list;
    case 'S':
      return modifiers.shift ? Command::open_save_list : Command::quick_save;
    default:
      return std::nullopt;
  }
}

// A letter key with no modifier but Shift, in either case.
bool plain_letter(const KeyInput& key, Modifiers modifiers, char upper) {
  return key.key == Key::character && key.text.size() == 1 &&
         (key.text[0] == upper || key.text[0] == upper - 'A' + 'a') && !modifiers.control &&
         !modifiers.alt && !modifiers.super;
}

// The reader's view keys, by the key's text: what a keyboard types for the plus key differs
// between layouts ("=" unshifted on many), and the keypad's keys type the same characters.
struct ViewKey {
  std::string_view text;
  bool shift;
  Command command;
};
constexpr std::array kControlViewKeys{
    ViewKey{"+", false, Command::text_larger},
    ViewKey{"+", true, Command::text_larger},
    ViewKey{"=", false, Command::text_larger},
    ViewKey{"=", true, Command::text_larger},
    ViewKey{"-", false, Command::text_smaller},
    ViewKey{"0", false, Command::text_reset},
    ViewKey{"H", true, Command::toggle_high_contrast},
    ViewKey{"h", true, Command::toggle_high_contrast},
};

}  // namespace

std::optional<Command> bound_command(std::span<const KeyBinding> table, const KeyInput& key) {
  if (!key.pressed) return std::nullopt;
  for (const KeyBinding& binding : table) {
    if (binding.key == key.key) return binding.command;
  }
  return std::nullopt;
}

std::optional<Command> story_key_command(const KeyInput& key, Modifiers modifiers) {
  if (!key.pressed) return std::nullopt;
  if (modifiers.control && key.key == Key::character) return control_shortcut(key, modifiers);
  return bound_command(kStoryKeys, key);
}

std::optional<Command> any_layer_key_command(const KeyInput& key, Modifiers modifiers) {
  if (!key.pressed) return std::nullopt;
  if (key.key == Key::f11 || (key.key == Key::enter && modifiers.alt)) {
    return Command::toggle_fullscreen;
  }
  if (plain_letter(key, modifiers, 'M')) return Command::toggle_mute;
  if (plain_letter(key, modifiers, 'V')) return Command::toggle_self_voicing;
  if (key.key == Key::character && modifiers.control && !modifiers.alt && !modifiers.super) {
    for (const ViewKey& view : kControlViewKeys) {
      if (key.text == view.text && modifiers.shift == view.shift) return view.command;
    }
  }
  if (key.key == Key::f5) return Command::reload;
  return std::nullopt;
}

}  // namespace quillon
