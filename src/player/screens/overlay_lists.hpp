// What the overlays that show a list share (settings, characters, save and load, the
// unsaved-progress question): rows as texts, their boxes, laid out anew every frame from
// Layout:Menu, the row under the pointer, and how a list draws; and what the save and load lists
// share besides (their keys, the row a click or the pointer selects, the slot's picture); what
// their keys and clicks do is each list's own.
//
//      +--| Title |-------------------+   <- the title's pill over the first row's top edge
//      | Label               Value    |   row 0
//      +------------------------------+
//                                         one row height of gap
//      +------------------------------+
//      | Label               Value    |   row 1
//      +------------------------------+
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "canvas/canvas.hpp"
#include "canvas/window_event.hpp"
#include "player/input/bindings.hpp"
#include "player/screens/overlay_action.hpp"
#include "player/state/save_slots.hpp"
#include "scene/scene_settings.hpp"
#include "util/geometry.hpp"

namespace quillon {

struct OverlayRow {
  std::string label;
  std::string value;  // right-aligned; empty for none
  bool disabled = false;
  friend bool operator==(const OverlayRow&, const OverlayRow&) = default;
};

// "Quick Save" or "Slot {}" with the slot's time or "Empty"; with `disable_empty` (the load
// list) the rows without a file are disabled.
std::vector<OverlayRow> slot_rows(std::span<const SlotEntry> entries, bool disable_empty);

// `count` copies of Layout:Menu (no speaker) stacked two box heights apart and centred on its
// ver; view units. Hover tests use the same boxes.
std::vector<LayoutBox> overlay_row_boxes(const SceneSettings& scene, std::size_t count);
// The colour at half its alpha: what a disabled row or entry is drawn in.
Color with_half_alpha(Color color);
// A box of view units as pixels at `unit`, the canvas origin at the window centre.
Rect pixel_rect(const LayoutBox& box, float unit);

// The first of `count` rows whose box contains the point (view units, edges inside), or none.
std::optional<std::size_t> overlay_row_at(const SceneSettings& scene, std::size_t count,
                                          Point view_point);

// The rows in the menu colours (the select set for `selected`), each a rounded box with its
// label at the left and its value at the right, and `title` in a pill over the first row. A
// list without rows draws nothing. The canvas origin is the window centre.
void draw_overlay_list(Canvas& canvas, std::string_view title, std::span<const OverlayRow> rows,
                       std::optional<std::size_t> selected, const SceneSettings& scene, float unit);

// The widest a slot's picture is drawn beside a list, and the least room it needs; view units.
inline constexpr float kSlotPictureWidth = 3.5f;
inline constexpr float kSlotPictureLeastWidth = 1.5f;

// A slot's picture beside the rows of a list of `count` rows: right of them where the window
// leaves room for it (else left of them), its top level with the first row's, at most
// kSlotPictureWidth wide in its own proportions, outlined in the menu colours, with `time`
// under it. Nothing when neither side leaves kSlotPictureLeastWidth. The canvas origin is the
// window centre.
void draw_slot_picture(Canvas& canvas, const LoadedImage& picture, std::string_view time,
                       std::size_t count, const SceneSettings& scene, float unit);

// What self-voicing says of a list: its title, and the selected row's label followed by its
// value ("Slot 3, Empty"); a list without that row selects nothing.
SpokenList spoken_list(std::string_view title, std::span<const OverlayRow> rows,
                       std::optional<std::size_t> selected);

// The overlay colour over the whole window; the canvas origin is the window centre.
void draw_backdrop(Canvas& canvas, Color overlay);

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
