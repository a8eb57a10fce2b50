// The history over the story: the blocks read on the way here, oldest at the top, each with
// its speaker's shown name in the speaker's name tag colours and its text with its markup. The
// latest is at the bottom and selected when the list opens; the list scrolls to keep the
// selection in view and lays out only the entries that fit. Activating an entry goes back to
// it; an entry whose way back is closed is dimmed and cannot be activated.
//
//      | History |                     <- the title's pill above the list
//      +------------------------------+
//      | (Ann)                        |  the name in a tag in the speaker's colours
//      | Go left. Really left.        |  one paragraph per line of the block, wrapped
//      +------------------------------+
//                                         half a Layout:Menu height of gap
//      +------------------------------+
//      | Still left.                  |  narration: no name
//      +------------------------------+
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "canvas/canvas.hpp"
#include "canvas/window_event.hpp"
#include "dialog/dialog_script.hpp"
#include "player/menu_list.hpp"
#include "player/screens/overlay_action.hpp"
#include "scene/scene_settings.hpp"
#include "util/geometry.hpp"

namespace quillon {

namespace overlay {
// One entry of the list. The block's name and lines are views into the player's dialogs,
// which stay as they are for the whole run; the speaker's shown name and tag colours are taken
// when the list opens, as the dialog box would show them then.
struct HistoryRow {
  DialogBlock block;
  std::string name;  // empty for narration: no tag
  Color name_text;
  Color name_fill;
  bool open = true;  // the way back to it is open
  friend bool operator==(const HistoryRow&, const HistoryRow&) = default;
};

// A row as the last frame placed it: its index and its box, view units.
struct HistoryPlace {
  std::size_t row = 0;
  LayoutBox box;
  friend bool operator==(const HistoryPlace&, const HistoryPlace&) = default;
};

// Invariant: `selected` and `bottom` index the rows, or there are none (both 0).
struct History {
  std::vector<HistoryRow> rows;  // oldest first
  std::size_t selected = 0;
  // The last row the list shows: the list is laid out upwards from it, and it follows the
  // selection just far enough to keep it in view.
  std::size_t bottom = 0;
  // What overlay_fit placed for the frame, top to bottom, and the list's top and bottom edges
  // (view units); empty before the first frame.
  std::vector<HistoryPlace> shown;
  float list_top = 0;
  float list_bottom = 0;
  friend bool operator==(const History&, const History&) = default;
};
}  // namespace overlay

// The list over `rows`, the latest row selected and at the bottom.
overlay::History history_overlay(std::vector<overlay::HistoryRow> rows);

// Down and Up move the selection one row (navigate sound; they stop at the ends), PageDown and
// PageUp by the rows the last frame showed; PageDown on the last row and Escape close the list
// (back sound). Enter and Right go back to the selected row when its way is open (return sound).
OverlayResult overlay_key(overlay::History& history, const KeyInput& key, Modifiers modifiers,
                          const OverlayContext& context);
// A left click goes back to the row under the pointer when its way is open.
OverlayResult overlay_click(overlay::History& history, MouseButton button,
                            std::optional<Point> view_point, const OverlayContext& context);
// Selects the row under the pointer; off the rows the selection stays.
HoverTarget overlay_hover(overlay::History& history, std::optional<Point> view_point,
                          const OverlayContext& context);
// The wheel moves the selection a row per notch, down (`Direction::forward`) or up.
OverlayResult overlay_wheel(overlay::History& history, Direction direction,
                            const OverlayContext& context);
// Places the rows that fit the canvas's height around the selection: the rows' heights come
// from the wrapping of their text, which needs the canvas's fonts, so the player fits the list
// before each frame draws it and the keys and the pointer act on what was drawn.
void overlay_fit(overlay::History& history, Canvas& canvas, const OverlayContext& context);
// What self-voicing says: "History" (and that nothing has been read yet, without rows), and the
// selected row's speaker and text without markup.
SpokenList overlay_spoken(const overlay::History& history, const OverlayContext& context);
// The title and the placed rows in the menu colours (the select set for the selected row), each
// a rounded box with its name tag and text inside; closed rows with their alpha halved; a
// bar at the right tells where the rows shown lie in the whole list. Without rows a note says
// that nothing has been read yet.
void draw_overlay(const overlay::History& history, Canvas& canvas, const OverlayContext& context);

}  // namespace quillon
