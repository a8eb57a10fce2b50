#include "player/input/bindings.hpp"

#include <array>

namespace quillon {
namespace {

struct Binding {
  Key key;
  Command command;
};

// Named keys per layer. Enter acts only in the lists and the unsaved dialog.
constexpr std::array kStoryKeys{
    Binding{Key::space, Command::toggle_auto}, Binding{Key::right, Command::forward},
    Binding{Key::left, Command::backward},     Binding{Key::down, Command::next},
    Binding{Key::up, Command::previous},       Binding{Key::escape, Command::escape},
};
constexpr std::array kMenuKeys{
    Binding{Key::down, Command::next},
    Binding{Key::up, Command::previous},
    Binding{Key::right, Command::forward},
    Binding{Key::escape, Command::escape},
};
constexpr std::array kSettingsKeys{
    Binding{Key::down, Command::next},     Binding{Key::up, Command::previous},
    Binding{Key::right, Command::forward}, Binding{Key::left, Command::backward},
    Binding{Key::escape, Command::escape},
};
constexpr std::array kCharactersKeys{
    Binding{Key::down, Command::next},
    Binding{Key::up, Command::previous},
    Binding{Key::escape, Command::escape},
};
constexpr std::array kListKeys{
    Binding{Key::down, Command::next},      Binding{Key::up, Command::previous},
    Binding{Key::enter, Command::activate}, Binding{Key::right, Command::activate},
    Binding{Key::escape, Command::escape},
};

template <std::size_t N>
std::optional<Command> find(const std::array<Binding, N>& table, Key key) {
  for (const Binding& binding : table) {
    if (binding.key == key) return binding.command;
  }
  return std::nullopt;
}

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

}  // namespace

std::optional<Command> key_command(InputLayer layer, const KeyInput& key, Modifiers modifiers) {
  if (!key.pressed) return std::nullopt;
  switch (layer) {
    case InputLayer::story:
      if (modifiers.control && key.key == Key::character) return control_shortcut(key, modifiers);
      return find(kStoryKeys, key.key);
    case InputLayer::pause_menu:
      return find(kMenuKeys, key.key);
    case InputLayer::settings_menu:
      return find(kSettingsKeys, key.key);
    case InputLayer::characters:
      return find(kCharactersKeys, key.key);
    case InputLayer::save_list:
    case InputLayer::load_list:
    case InputLayer::unsaved_dialog:
      return find(kListKeys, key.key);
  }
  return std::nullopt;
}

}  // namespace quillon
