/*
 * Turns keys, clicks and pointer moves on the save list into sounds and actions; no save is
 * written here, the result only names the slot to save to. The selection is a plain index into the
 * slots, moved by keys and by the pointer, and both ways of activating end in the same action.
 * Speech and drawing share one title and look.
 */
#include "player/screens/save_list_overlay.hpp"

#include "player/menu_list.hpp"
#include "player/screens/overlay_lists.hpp"

namespace quillon {
namespace {

// Empty slots stay enabled because they can be saved to as well.
constexpr SlotListLook kSaveListLook{.title = "Save Game", .disable_empty = false};

// Returns no sound of its own, unlike moving or escaping.
OverlayResult save_to_selected(const overlay::SaveList& list) {
  return {std::nullopt, action::SaveToSlot{list.selected}};
}

}  // namespace

OverlayResult overlay_key(overlay::SaveList& list, const KeyInput& key, Modifiers,
                          const OverlayContext&) {
  const std::optional<Command> command = slot_list_command(key);
  if (!command) return {};
  switch (*command) {
    case Command::next:
    case Command::previous: {
      // step_selection works on an optional, so the index goes through a copy that starts with a
      // value and is written back.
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
  // Must come before the save action is built, or a click would save to the previously selected
  // slot.
  select_slot_at(list.selected, list.slots, view_point, context);
  return save_to_selected(list);
}

HoverTarget overlay_hover(overlay::SaveList& list, std::optional<Point> view_point,
                          const OverlayContext& context) {
  select_slot_at(list.selected, list.slots, view_point, context);
  return HoverTarget::overlay;
}

SpokenList overlay_spoken(const overlay::SaveList& list, const OverlayContext&) {
  return spoken_slot_list(kSaveListLook, list.slots, list.selected);
}

void draw_overlay(const overlay::SaveList& list, Canvas& canvas, const OverlayContext& context) {
  draw_slot_list(kSaveListLook, list.slots, list.selected, canvas, context);
}

}  // namespace quillon
