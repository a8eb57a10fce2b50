/*
 * Holds a selection among three buttons, moves it by key or pointer, and turns a press into an
 * action for the caller to carry out. Activating keys and left clicks both end in press, which
 * looks only at the selection, so a click has to move the selection first. A button's enum value
 * is also its row number, which ties the selection to the hit test, the speech and the drawing.
 */
#include "player/screens/unsaved_overlay.hpp"

#include <array>
#include <string>
#include <string_view>

#include "player/input/bindings.hpp"

namespace quillon {
namespace {

constexpr std::array kUnsavedKeys{
    KeyBinding{Key::down, Command::next},      KeyBinding{Key::up, Command::previous},
    KeyBinding{Key::enter, Command::activate}, KeyBinding{Key::right, Command::activate},
    KeyBinding{Key::escape, Command::escape},
};

// The remainder makes the selection wrap: one step down from Cancel is row 3, which becomes row 0.
// The cast needs the enumerators to stay numbered from 0 in row order.
UnsavedButton button_at(std::size_t row) {
  return static_cast<UnsavedButton>(row % kUnsavedButtonCount);
}

std::size_t row_of(UnsavedButton button) {
  return static_cast<std::size_t>(button);
}

// Both ways of leaving pass the variant on, so the receiver can tell an exit from a return to the
// title. Cancel falls out of the switch to the same Close that Escape gives.
OverlayResult press(const overlay::Unsaved& unsaved) {
  switch (unsaved.selected) {
    case UnsavedButton::save:
      return {std::nullopt, action::SaveAndLeave{unsaved.variant}};
    case UnsavedButton::leave_without_saving:
      return {std::nullopt, action::LeaveWithoutSaving{unsaved.variant}};
    case UnsavedButton::cancel:
      break;
  }
  return {std::nullopt, action::Close{}};
}

}  // namespace

std::vector<OverlayRow> unsaved_rows(UnsavedVariant variant) {
  const bool exit = variant == UnsavedVariant::exit;
  std::vector<OverlayRow> rows;
  // The labels must stay in the order of UnsavedButton, because the selected button's value picks
  // the row that is spoken and drawn as selected.
  for (const std::string_view label :
       {exit ? "Save and Exit" : "Save and Return",
        exit ? "Exit without Saving" : "Return without Saving", "Cancel"}) {
    rows.push_back({.label = std::string(label), .value = {}});
  }
  return rows;
}

OverlayResult overlay_key(overlay::Unsaved& unsaved, const KeyInput& key, Modifiers,
                          const OverlayContext&) {
  const std::optional<Command> command = bound_command(kUnsavedKeys, key);
  if (!command) return {};
  switch (*command) {
    case Command::next:
      unsaved.selected = button_at(row_of(unsaved.selected) + 1);
      return {};
    case Command::previous:
      // Adding the count less one steps back without taking an unsigned row below zero: row 0
      // gives (0 + 2) % 3 = 2, Cancel.
      unsaved.selected = button_at(row_of(unsaved.selected) + kUnsavedButtonCount - 1);
      return {};
    case Command::activate:
      return press(unsaved);
    case Command::escape:
      return {std::nullopt, action::Close{}};
    default:
      return {};
  }
}

OverlayResult overlay_click(overlay::Unsaved& unsaved, MouseButton button,
                            std::optional<Point> view_point, const OverlayContext& context) {
  if (button != MouseButton::left) return {};
  // The selection moves before press reads it, so a click on row 1 leaves without saving whatever
  // was selected before.
  if (view_point) {
    if (auto row = overlay_row_at(context.scene, kUnsavedButtonCount, *view_point)) {
      unsaved.selected = button_at(*row);
    }
  }
  return press(unsaved);
}

HoverTarget overlay_hover(overlay::Unsaved& unsaved, std::optional<Point> view_point,
                          const OverlayContext& context) {
  // The target is the overlay with or without a point and on or off the rows; only the selection
  // depends on where the pointer is.
  if (!view_point) return HoverTarget::overlay;
  if (auto row = overlay_row_at(context.scene, kUnsavedButtonCount, *view_point)) {
    unsaved.selected = button_at(*row);
  }
  return HoverTarget::overlay;
}

SpokenList overlay_spoken(const overlay::Unsaved& unsaved, const OverlayContext&) {
  return spoken_list("Unsaved Progress", unsaved_rows(unsaved.variant), row_of(unsaved.selected));
}

void draw_overlay(const overlay::Unsaved& unsaved, Canvas& canvas, const OverlayContext& context) {
  draw_overlay_list(canvas, "Unsaved Progress", unsaved_rows(unsaved.variant),
                    row_of(unsaved.selected), context.scene, context.unit);
}

}  // namespace quillon
