// What every overlay is given and what it gives back. An overlay's functions (keys, clicks,
// hover, drawing) change only the overlay's own state and return an OverlayResult: a sound to
// play and what the player must do next, which the player carries out. An overlay never
// touches the story, the save files or the player itself.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <variant>

#include "audio/interface_sound.hpp"
#include "canvas/canvas.hpp"
#include "player/style/style_settings.hpp"
#include "player/user_settings/user_settings.hpp"
#include "scene/scene_settings.hpp"

namespace quillon {

// Where the reader is leaving to: the end of the program, or the title with the story reset.
// The unsaved-progress dialog asks in the variant of where the reader was going.
enum class UnsavedVariant : std::uint8_t { exit, return_to_title };

// Whether the reader has already answered the question a save or load may ask first (over a
// slot that holds a save, over unsaved progress).
enum class Confirmed : std::uint8_t { no, yes };

namespace action {
// The overlay stays open (its own state may have changed).
struct Stay {
  friend bool operator==(Stay, Stay) = default;
};
// Back to the story without an overlay.
struct Close {
  friend bool operator==(Close, Close) = default;
};
// Back to the pause menu, with the pause noise, as from the story.
struct OpenPauseMenu {
  friend bool operator==(OpenPauseMenu, OpenPauseMenu) = default;
};
struct OpenCharacters {  // first character selected
  friend bool operator==(OpenCharacters, OpenCharacters) = default;
};
struct OpenSettings {  // the selection stays in the user settings
  friend bool operator==(OpenSettings, OpenSettings) = default;
};
struct OpenSaveList {
  std::optional<std::size_t> selected;  // none: the quick slot
  friend bool operator==(OpenSaveList, OpenSaveList) = default;
};
struct OpenLoadList {
  std::optional<std::size_t> selected;  // none: the first slot with a file
  friend bool operator==(OpenLoadList, OpenLoadList) = default;
};
struct OpenHistory {  // the latest entry selected
  friend bool operator==(OpenHistory, OpenHistory) = default;
};
// Closes the overlay, then goes back to the history's entry (its index, oldest 0) by the steps
// of going back one block at a time, through the choices that were taken.
struct GoBackInHistory {
  std::size_t entry = 0;
  friend bool operator==(GoBackInHistory, GoBackInHistory) = default;
};
// The reader's settings are written to their file, then the pause menu opens again.
struct StoreSettings {
  friend bool operator==(StoreSettings, StoreSettings) = default;
};
// Saves to the slot (by index, quick slot 0), then closes the overlay; unless confirmed, a
// slot that holds a save asks first.
struct SaveToSlot {
  std::size_t slot = 0;
  Confirmed confirmed = Confirmed::no;
  friend bool operator==(SaveToSlot, SaveToSlot) = default;
};
// Closes the overlay, then loads the slot; unless confirmed, unsaved progress asks first.
struct LoadSlot {
  std::size_t slot = 0;
  Confirmed confirmed = Confirmed::no;
  friend bool operator==(LoadSlot, LoadSlot) = default;
};
// Leaves, after asking in the unsaved-progress dialog when progress is unsaved.
struct Leave {
  UnsavedVariant where = UnsavedVariant::exit;
  friend bool operator==(Leave, Leave) = default;
};
// Saves to the quick slot and leaves once the save succeeded; a failed save stays where it is.
struct SaveAndLeave {
  UnsavedVariant where = UnsavedVariant::exit;
  friend bool operator==(SaveAndLeave, SaveAndLeave) = default;
};
struct LeaveWithoutSaving {
  UnsavedVariant where = UnsavedVariant::exit;
  friend bool operator==(LeaveWithoutSaving, LeaveWithoutSaving) = default;
};
}  // namespace action

using OverlayAction =
    std::variant<action::Stay, action::Close, action::OpenPauseMenu, action::OpenCharacters,
                 action::OpenSettings, action::OpenSaveList, action::OpenLoadList,
                 action::StoreSettings, action::SaveToSlot, action::LoadSlot, action::Leave,
                 action::SaveAndLeave, action::LeaveWithoutSaving, action::OpenHistory,
                 action::GoBackInHistory>;

// The sound plays first, then the action is carried out (a save or a load plays its own sound
// after it).
struct OverlayResult {
  std::optional<InterfaceSound> sound;
  OverlayAction action = action::Stay{};
  friend bool operator==(const OverlayResult&, const OverlayResult&) = default;
};

// What self-voicing says of an overlay: its title when it opens, then its selected row (its
// label, and its value where it has one) whenever that changes. Plain text; empty says nothing.
struct SpokenList {
  std::string title;
  std::string selected;
  friend bool operator==(const SpokenList&, const SpokenList&) = default;
};

// Who takes the pointer's hover: the overlay, or the screen beneath it (for the overlays
// without rows to hover).
enum class HoverTarget : std::uint8_t { overlay, screen_below };

// What the player lends every overlay for one call besides the overlay's own state. The user
// settings are the settings overlay's state (its rows and selection) and change through it.
struct OverlayContext {
  const SceneSettings& scene;
  const StyleSettings& style;
  float unit = 1;  // pixels per view unit; the canvas origin is the window centre
  UserSettings& user_settings;
  // The characters with a display name, in the characters list's order, and the descriptions
  // by character name.
  std::span<const std::string> characters;
  std::span<const std::pair<std::string, std::string>> descriptions;
  // The picture of the save and load lists' selected slot, when it has one; loaded by the
  // player while it draws (none for the keys, clicks and hover).
  std::optional<LoadedImage> slot_picture = std::nullopt;
};

}  // namespace quillon
