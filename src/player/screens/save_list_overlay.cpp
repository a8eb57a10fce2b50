#include "player/screens/save_list_overlay.hpp"

#include <array>

#include "player/input/bindings.hpp"
#include "player/menu_list.hpp"
#include "player/screens/overlay_lists.hpp"

namespace quillon {
namespace {

constexpr std::array kSaveListKeys{
    KeyBinding{Key::down, Command::next},      KeyBinding{Key::up, Command::previous},
    KeyBinding{Key::enter, Command::activate}, KeyBinding{Key::right, Command::activate},
    KeyBinding{Key::escape, Command::escape},
};

OverlayResult save_to_selected(const overlay::SaveList& list) {
  return {std::nullopt, action::SaveToSlot{list.selected}};
}

}  // namespace

OverlayResult overlay_key(overlay::SaveList& list, const KeyInput& key, Modifiers,
                          const OverlayContext&) {
  const std::optional<Command> command = bound_command(kSaveListKeys, key);
  if (!command) return {};
  switch (*command) {
    case Command::next:
    case Command::previous: {
      std::optional<std::size_t> moved = list.selected;
      step_selection(moved, list.slots.size(),
                     *command == Command::next ? Direction::forward : Direction::backward);
      list.selected = *moved;
      return {InterfaceSound::navigate, action::Stay{}};
    }
    case Command::activate:
      return save_to_selected(list);
    case Command::escape:
      return {InterfaceSound::back, action::OpenPauseMenu{}};
    default:
      return {};
  }
}

OverlayResult overlay_click(overlay::SaveList& list, MouseButton button,
                            std::optional<Point> view_point, const OverlayContext& context) {
  if (button != MouseButton::left) return {};
  if (view_point) {
    if (auto row = overlay_row_at(context.scene, list.slots.size(), *view_point)) {
      list.selected = *row;
    }
  }
  return save_to_selected(list);
}

HoverTarget overlay_hover(overlay::SaveList& list, std::optional<Point> view_point,
                          const OverlayContext& context) {
  if (!view_point) return HoverTarget::overlay;
  if (auto row = overlay_row_at(context.scene, list.slots.size(), *view_point)) {
    list.selected = *row;
  }
  return HoverTarget::overlay;
}

SpokenList overlay_spoken(const overlay::SaveList& list, const OverlayContext&) {
  return spoken_list("Save Game", slot_rows(list.slots, false), list.selected);
}

void draw_overlay(const overlay::SaveList& list, Canvas& canvas, const OverlayContext& context) {
  draw_overlay_list(canvas, "Save Game", slot_rows(list.slots, false), list.selected, context.scene,
                    context.unit);
  if (context.slot_picture && list.selected < list.slots.size()) {
    draw_slot_picture(canvas, *context.slot_picture,
                      format_slot_time(list.slots[list.selected].modified), list.slots.size(),
                      context.scene, context.unit);
  }
}

}  // namespace quillon
