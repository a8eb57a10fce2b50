/*
 * Turns keys, clicks and pointer moves on the pause menu into a sound and an action for the caller
 * to carry out; the only state changed here is the menu's selection. Keys step that selection,
 * while clicks and pointer moves set it from the item under the point. Activation by key or click
 * then reads it back and maps the item's kind to an action. Speech and drawing read the same
 * selection.
 */
#include "player/screens/pause_overlay.hpp"

#include <array>

#include "player/input/bindings.hpp"
#include "player/screens/menu_boxes.hpp"
#include "player/screens/screen_drawing.hpp"

namespace quillon {
namespace {

constexpr std::array kPauseKeys{
    KeyBinding{Key::down, Command::next},     KeyBinding{Key::up, Command::previous},
    KeyBinding{Key::right, Command::forward}, KeyBinding{Key::enter, Command::forward},
    KeyBinding{Key::escape, Command::escape},
};

// The default case covers exit and any kind without a case of its own, so a new kind of item
// leaves through the exit question until it gets one here.
OverlayAction item_action(MenuItemKind kind) {
  switch (kind) {
    case MenuItemKind::resume:
      return action::Close{};
    case MenuItemKind::history:
      return action::OpenHistory{};
    case MenuItemKind::characters:
      return action::OpenCharacters{};
    case MenuItemKind::settings:
      return action::OpenSettings{};
    case MenuItemKind::save_game:
      return action::OpenSaveList{};
    case MenuItemKind::load_from_pause:
      return action::OpenLoadList{};
    case MenuItemKind::main_menu:
      return action::Leave{UnsavedVariant::return_to_title};
    default:
      return action::Leave{UnsavedVariant::exit};
  }
}

// With nothing selected the result is empty: no item is looked up. A selection has to be below the
// item count, since the index is not checked.
OverlayResult activate(const overlay::PauseMenu& pause) {
  if (!pause.menu.selected) return {};
  return {InterfaceSound::confirm, item_action(pause.menu.items[*pause.menu.selected].kind)};
}

}  // namespace

OverlayResult overlay_key(overlay::PauseMenu& pause, const KeyInput& key, Modifiers,
                          const OverlayContext&) {
  const std::optional<Command> command = bound_command(kPauseKeys, key);
  if (!command) return {};
  switch (*command) {
    case Command::next:
    case Command::previous:
      step_selection(pause.menu.selected, pause.menu.items.size(),
                     *command == Command::next ? Direction::forward : Direction::backward);
      return {InterfaceSound::navigate, action::Stay{}};
    case Command::forward:
      return activate(pause);
    case Command::escape:
      return {InterfaceSound::back, action::Close{}};
    default:
      return {};
  }
}

OverlayResult overlay_click(overlay::PauseMenu& pause, MouseButton button,
                            std::optional<Point> view_point, const OverlayContext&) {
  if (button != MouseButton::left) return {};
  if (view_point) {
    // A miss leaves the selection alone, so that activate() below still has the earlier item to
    // act on.
    if (auto hit = item_at(pause.menu, *view_point)) pause.menu.selected = hit;
  }
  return activate(pause);
}

HoverTarget overlay_hover(overlay::PauseMenu& pause, std::optional<Point> view_point,
                          const OverlayContext&) {
  // Unlike a click, a pointer off the items clears the selection, and Enter then does nothing
  // until an item is selected again.
  pause.menu.selected = view_point ? item_at(pause.menu, *view_point) : std::nullopt;
  return HoverTarget::overlay;
}

SpokenList overlay_spoken(const overlay::PauseMenu& pause, const OverlayContext&) {
  SpokenList spoken{.title = "Paused", .selected = {}};
  if (pause.menu.selected) {
    spoken.selected = menu_item_label(pause.menu.items[*pause.menu.selected].kind);
  }
  return spoken;
}

void draw_overlay(const overlay::PauseMenu& pause, Canvas& canvas, const OverlayContext& context) {
  draw_menu(canvas, pause.menu, context.scene, context.unit);
}

}  // namespace quillon
