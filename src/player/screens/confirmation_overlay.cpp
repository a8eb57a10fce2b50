/*
 * Asks a Yes or No question before a save slot is overwritten or a slot is loaded over unsaved
 * progress. Keys and clicks both end in answer(), which turns the button into an action for the
 * caller; nothing is saved or loaded here. The button order is shared by the rows, the hit test
 * and the selection, which convert between row numbers and ConfirmButton by a cast.
 */
#include "player/screens/confirmation_overlay.hpp"

#include <fmt/format.h>

#include <array>

#include "player/input/bindings.hpp"
#include "player/state/save_slots.hpp"

namespace quillon {
namespace {

constexpr std::array kConfirmationKeys{
    KeyBinding{Key::down, Command::next},      KeyBinding{Key::up, Command::previous},
    KeyBinding{Key::enter, Command::activate}, KeyBinding{Key::right, Command::activate},
    KeyBinding{Key::escape, Command::escape},
};

OverlayResult answer(const overlay::Confirmation& confirmation, ConfirmButton button) {
  const std::size_t slot = confirmation.slot;
  const bool overwrite = confirmation.question == ConfirmQuestion::overwrite;
  if (button == ConfirmButton::yes) {
    // Confirmed::yes tells the receiver that the question has been answered. No instead reopens
    // the list for the same slot: declining to overwrite slot 3 gives OpenSaveList{3}.
    if (overwrite) return {std::nullopt, action::SaveToSlot{slot, Confirmed::yes}};
    return {std::nullopt, action::LoadSlot{slot, Confirmed::yes}};
  }
  if (overwrite) return {InterfaceSound::back, action::OpenSaveList{slot}};
  return {InterfaceSound::back, action::OpenLoadList{slot}};
}

// The order and number of rows must match ConfirmButton's values and kConfirmButtonCount, or a
// click would give the other answer.
std::vector<OverlayRow> confirmation_rows() {
  return {{.label = "Yes", .value = {}}, {.label = "No", .value = {}}};
}

}  // namespace

std::string confirmation_title(const overlay::Confirmation& confirmation) {
  const std::string name = slot_display_name(SaveSlot::at(confirmation.slot));
  if (confirmation.question == ConfirmQuestion::overwrite) {
    return fmt::format("Overwrite {}?", name);
  }
  return fmt::format("Load {}? Unsaved progress will be lost.", name);
}

OverlayResult overlay_key(overlay::Confirmation& confirmation, const KeyInput& key, Modifiers,
                          const OverlayContext&) {
  const std::optional<Command> command = bound_command(kConfirmationKeys, key);
  if (!command) return {};
  switch (*command) {
    case Command::next:
    case Command::previous:
      // With two buttons, Up and Down both come to switching to the other one; a third button
      // would need a real step.
      confirmation.selected =
          confirmation.selected == ConfirmButton::yes ? ConfirmButton::no : ConfirmButton::yes;
      return {};
    case Command::activate:
      return answer(confirmation, confirmation.selected);
    case Command::escape:
      // Escape counts as No whichever button is selected.
      return answer(confirmation, ConfirmButton::no);
    default:
      return {};
  }
}

OverlayResult overlay_click(overlay::Confirmation& confirmation, MouseButton button,
                            std::optional<Point> view_point, const OverlayContext& context) {
  if (button != MouseButton::left || !view_point) return {};
  const auto row = overlay_row_at(context.scene, kConfirmButtonCount, *view_point);
  if (!row) return {};
  // Selected first, then answered in the same click; there is no second step to confirm.
  confirmation.selected = static_cast<ConfirmButton>(*row);
  return answer(confirmation, confirmation.selected);
}

HoverTarget overlay_hover(overlay::Confirmation& confirmation, std::optional<Point> view_point,
                          const OverlayContext& context) {
  // The overlay keeps the pointer even off its rows, so the screen below does not react. Off the
  // rows the last selection stays, and Enter would answer with it.
  if (!view_point) return HoverTarget::overlay;
  if (auto row = overlay_row_at(context.scene, kConfirmButtonCount, *view_point)) {
    confirmation.selected = static_cast<ConfirmButton>(*row);
  }
  return HoverTarget::overlay;
}

SpokenList overlay_spoken(const overlay::Confirmation& confirmation, const OverlayContext&) {
  return spoken_list(confirmation_title(confirmation), confirmation_rows(),
                     static_cast<std::size_t>(confirmation.selected));
}

void draw_overlay(const overlay::Confirmation& confirmation, Canvas& canvas,
                  const OverlayContext& context) {
  // Title and rows come from the same helpers as in overlay_spoken, so the question read aloud is
  // the one shown.
  draw_overlay_list(canvas, confirmation_title(confirmation), confirmation_rows(),
                    static_cast<std::size_t>(confirmation.selected), context.scene, context.unit);
}

}  // namespace quillon
