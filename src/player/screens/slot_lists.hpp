// What the save list and the load list share: their keys, the row a click or the pointer
// selects, and how either list is said and drawn with the selected slot's picture beside it.
// Each list's own file decides what its keys and clicks do.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

#include "canvas/canvas.hpp"
#include "canvas/window_event.hpp"
#include "player/input/bindings.hpp"
#include "player/screens/overlay_action.hpp"
#include "player/state/save_slots.hpp"
#include "util/geometry.hpp"

namespace quillon {

// Which list it is: its title, and whether the rows of slots without a file are disabled (the
// load list).
struct SlotListLook {
  std::string_view title;
  bool disable_empty = false;
};

// Down and Up are next and previous, Enter and Right activate, Escape is escape.
std::optional<Command> slot_list_command(const KeyInput& key);
// Selects the row of `slots` under the view point, an empty slot's too; without a point, or off
// the rows, the selection stays.
void select_slot_at(std::size_t& selected, std::span<const SlotEntry> slots,
                    std::optional<Point> view_point, const OverlayContext& context);
// The title, and the selected slot with its time or "Empty".
SpokenList spoken_slot_list(SlotListLook look, std::span<const SlotEntry> slots,
                            std::size_t selected);
// The list with its title, and beside it the selected slot's picture with its time, when the
// context has one.
void draw_slot_list(SlotListLook look, std::span<const SlotEntry> slots, std::size_t selected,
                    Canvas& canvas, const OverlayContext& context);

}  // namespace quillon
