#include "player/screens/load_list_overlay.hpp"

#include <array>

#include "player/input/bindings.hpp"
#include "player/screens/overlay_lists.hpp"

namespace quillon {
namespace {

constexpr std::array kLoadListKeys{
    KeyBinding{Key::down, Command::next},      KeyBinding{Key::up, Command::previous},
    KeyBinding{Key::enter, Command::activate}, KeyBinding{Key::right, Command::activate},
    KeyBinding{Key::escape, Command::escape},
};

OverlayResult load_selected(const overlay::LoadList& list) {
  if (list.selected >= list.slots.size() || !list.slots[list.selected].modified) return {};
  return {std::nullopt, action::LoadSlot{list.selected}};
}

}  // namespace

OverlayResult overlay_key(overlay::LoadList& list, const KeyInput& key, Modifiers,
                          const OverlayContext&) {
  const std::optional<Command> command = bound_command(kLoadListKeys, key);
  if (!command) return {};
  switch (*command) {
    case Command::next:
    case Command::previous:
      list.selected =
          next_existing_slot(list.slots, list.selected, *command == Command::next ? 1 : -1);
      return {InterfaceSound::navigate, action::Stay{}};
    case Command::activate:
      return load_selected(list);
    case Command::escape:
      return {InterfaceSound::back, action::Close{}};
    default:
      return {};
  }
}

OverlayResult overlay_click(overlay::LoadList& list, MouseButton button,
                            std::optional<Point> view_point, const OverlayContext& context) {
  if (button != MouseButton::left) return {};
  if (view_point) {
    if (auto row = overlay_row_at(context.scene, list.slots.size(), *view_point)) {
      list.selected = *row;
    }
  }
  return load_selected(list);
}

HoverTarget overlay_hover(overlay::LoadList& list, std::optional<Point> view_point,
                          const OverlayContext& context) {
  if (!view_point) return HoverTarget::overlay;
  if (auto row = overlay_row_at(context.scene, list.slots.size(), *view_point)) {
    list.selected = *row;
  }
  return HoverTarget::overlay;
}

SpokenList overlay_spoken(const overlay::LoadList& list, const OverlayContext&) {
  return spoken_list("Load Game", slot_rows(list.slots, true), list.selected);
}

void draw_overlay(const overlay::LoadList& list, Canvas& canvas, const OverlayContext& context) {
  draw_overlay_list(canvas, "Load Game", slot_rows(list.slots, true), list.selected, context.scene,
                    context.unit);
  if (context.slot_picture && list.selected < list.slots.size()) {
    draw_slot_picture(canvas, *context.slot_picture,
                      format_slot_time(list.slots[list.selected].modified), list.slots.size(),
                      context.scene, context.unit);
  }
}

}  // namespace quillon
