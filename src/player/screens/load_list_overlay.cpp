/*
 * Turns keys, clicks and pointer moves over the slot list into a new selection or a request to
 * load, leaving the search for slots, the speech and the drawing to slot list helpers.
 */
#include "player/screens/load_list_overlay.hpp"

#include "player/screens/overlay_lists.hpp"

namespace quillon {
namespace {

// Shared by speech and drawing, so both use one title.
constexpr SlotListLook kLoadListLook{.title = "Load Game", .disable_empty = true};

// A slot without a modified time has nothing to load and gives an empty result; the range check
// covers an empty list.
OverlayResult load_selected(const overlay::LoadList& list) {
  if (list.selected >= list.slots.size() || !list.slots[list.selected].modified) return {};
  return {std::nullopt, action::LoadSlot{list.selected}};
}

}  // namespace

OverlayResult overlay_key(overlay::LoadList& list, const KeyInput& key, Modifiers,
                          const OverlayContext&) {
  const std::optional<Command> command = slot_list_command(key);
  if (!command) return {};
  switch (*command) {
    case Command::next:
    case Command::previous:
      // The navigate sound is returned even when the selection ends up where it was.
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
  // Must come before load_selected, which looks at nothing but list.selected.
  select_slot_at(list.selected, list.slots, view_point, context);
  return load_selected(list);
}

HoverTarget overlay_hover(overlay::LoadList& list, std::optional<Point> view_point,
                          const OverlayContext& context) {
  select_slot_at(list.selected, list.slots, view_point, context);
  return HoverTarget::overlay;
}

SpokenList overlay_spoken(const overlay::LoadList& list, const OverlayContext&) {
  return spoken_slot_list(kLoadListLook, list.slots, list.selected);
}

void draw_overlay(const overlay::LoadList& list, Canvas& canvas, const OverlayContext& context) {
  draw_slot_list(kLoadListLook, list.slots, list.selected, canvas, context);
}

}  // namespace quillon
