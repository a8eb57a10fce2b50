/*
 * Turns keys into commands through one table and leaves the hit test, the speech and the drawing
 * of the slots to the shared overlay list helpers. Speech and drawing build their rows with the
 * same slot_rows call, so what is said agrees with what is shown. The selection belongs to the
 * caller, and select_slot_at changes it in place.
 */
#include "player/screens/slot_lists.hpp"

#include <array>

#include "player/screens/overlay_lists.hpp"

namespace quillon {
namespace {

constexpr std::array kSlotListKeys{
    KeyBinding{Key::down, Command::next},      KeyBinding{Key::up, Command::previous},
    KeyBinding{Key::enter, Command::activate}, KeyBinding{Key::right, Command::activate},
    KeyBinding{Key::escape, Command::escape},
};

}  // namespace

std::optional<Command> slot_list_command(const KeyInput& key) {
  return bound_command(kSlotListKeys, key);
}

void select_slot_at(std::size_t& selected, std::span<const SlotEntry> slots,
                    std::optional<Point> view_point, const OverlayContext& context) {
  if (!view_point) return;
  if (auto row = overlay_row_at(context.scene, slots.size(), *view_point)) selected = *row;
}

SpokenList spoken_slot_list(SlotListLook look, std::span<const SlotEntry> slots,
                            std::size_t selected) {
  return spoken_list(look.title, slot_rows(slots, look.disable_empty), selected);
}

void draw_slot_list(SlotListLook look, std::span<const SlotEntry> slots, std::size_t selected,
                    Canvas& canvas, const OverlayContext& context) {
  draw_overlay_list(canvas, look.title, slot_rows(slots, look.disable_empty), selected,
                    context.scene, context.unit);
  // The index is checked before slots[selected] is read: with no slots, or a selection past the
  // end, the picture is left out.
  if (context.slot_picture && selected < slots.size()) {
    draw_slot_picture(canvas, *context.slot_picture, format_slot_time(slots[selected].modified),
                      slots.size(), context.scene, context.unit);
  }
}

}  // namespace quillon
