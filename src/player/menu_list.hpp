// The lists a reader picks from: menu items (title, ending and pause menus) and choice entries,
// each a box in view units, built when their screen or overlay is entered.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "scene/scene_settings.hpp"
#include "story/story_engine.hpp"

namespace quillon {

// Kinds in the order items appear; each menu lists the kinds that are present.
enum class MenuItemKind : std::uint8_t {
  // title
  continue_game,
  new_game,
  load_game,
  exit_title,
  // ending
  restart,
  exit_ending,
  // pause
  resume,
  history,
  characters,
  settings,
  save_game,
  load_from_pause,
  main_menu,
  exit_pause,
};

struct MenuItem {
  LayoutBox box;  // view units
  MenuItemKind kind;
  friend bool operator==(const MenuItem&, const MenuItem&) = default;
};

// Invariant: a selection indexes an item.
struct MenuList {
  std::vector<MenuItem> items;
  std::optional<std::size_t> selected;
  friend bool operator==(const MenuList&, const MenuList&) = default;
};

enum class Direction : std::uint8_t { forward, backward };

// How far an advance goes: one step, or on until the story would need the reader (a choice,
// the ending, the title, or a state the same skip has passed through).
enum class StepMode : std::uint8_t { step, skip };

// Moves a selection one item down (`Direction::forward`) or up, wrapping round; none becomes
// the first item. A list without items keeps its selection.
inline void step_selection(std::optional<std::size_t>& selected, std::size_t count,
                           Direction direction) {
  if (count == 0) return;
  if (!selected) {
    selected = 0;
    return;
  }
  selected =
      direction == Direction::forward ? (*selected + 1) % count : (*selected + count - 1) % count;
}

struct ChoiceEntry {
  LayoutBox box;  // view units
  EventId event = 0;
  std::size_t lines = 1;  // the visual lines of its text the box is fitted to
  friend bool operator==(const ChoiceEntry&, const ChoiceEntry&) = default;
};

}  // namespace quillon
