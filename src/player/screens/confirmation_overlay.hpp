// The question asked before a save or a load throws something away: "Overwrite Slot 3?" before
// saving over a slot's save, "Load Slot 3? Unsaved progress will be lost." before loading over
// progress no save holds. Yes goes on with the save or load; No (and Escape) goes back to the
// list it was asked from, with that slot selected.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "canvas/canvas.hpp"
#include "canvas/window_event.hpp"
#include "player/screens/overlay_action.hpp"
#include "player/screens/overlay_lists.hpp"
#include "util/geometry.hpp"

namespace quillon {

enum class ConfirmQuestion : std::uint8_t { overwrite, load };
// The two buttons in row order.
enum class ConfirmButton : std::uint8_t { yes, no };
inline constexpr std::size_t kConfirmButtonCount = 2;

namespace overlay {
struct Confirmation {
  ConfirmQuestion question = ConfirmQuestion::overwrite;
  std::size_t slot = 0;  // the slot's index, the quick slot 0
  // No is selected first: a key pressed twice by mistake throws nothing away.
  ConfirmButton selected = ConfirmButton::no;
  friend bool operator==(const Confirmation&, const Confirmation&) = default;
};
}  // namespace overlay

// "Overwrite Slot 3?", "Load Quick Save? Unsaved progress will be lost.", ...
std::string confirmation_title(const overlay::Confirmation& confirmation);

// Down and Up move between the two buttons (silently, as in the unsaved-progress question),
// Enter and Right press the selected one, Escape is No.
OverlayResult overlay_key(overlay::Confirmation& confirmation, const KeyInput& key,
                          Modifiers modifiers, const OverlayContext& context);
// A left click presses the button under the pointer; a click beside the buttons does nothing,
// so a stray click never answers.
OverlayResult overlay_click(overlay::Confirmation& confirmation, MouseButton button,
                            std::optional<Point> view_point, const OverlayContext& context);
// Selects the button under the pointer; off the buttons the selection stays.
HoverTarget overlay_hover(overlay::Confirmation& confirmation, std::optional<Point> view_point,
                          const OverlayContext& context);
// What self-voicing says: the question, and the selected button.
SpokenList overlay_spoken(const overlay::Confirmation& confirmation, const OverlayContext& context);
// The question as the list's title over the rows "Yes" and "No".
void draw_overlay(const overlay::Confirmation& confirmation, Canvas& canvas,
                  const OverlayContext& context);

}  // namespace quillon
