// The player's pictures of the screen for its save slots: taken while drawing, written beside
// the slot after a save, and loaded for the save and load lists.
#include <algorithm>
#include <string_view>

#include "player/player_base.hpp"
#include "player/state/save_picture.hpp"

namespace quillon {

void PlayerBase::save_picture(std::size_t slot_index) {
  const PlayerStateRecord shown = record();
  if (screen_picture_ && screen_picture_->screen == shown) {
    if (screen_picture_->picture) {
      write_picture(slot_index, *screen_picture_->picture);
    } else {
      remove_save_picture(setup_.save_dir, SaveSlot::at(slot_index));
    }
    return;
  }
  remove_save_picture(setup_.save_dir, SaveSlot::at(slot_index));
  std::erase_if(pictures_owed_, [&](const auto& owed) { return owed.first == slot_index; });
  pictures_owed_.emplace_back(slot_index, shown);
}

void PlayerBase::write_picture(std::size_t slot_index, const Picture& picture) {
  // The save itself has succeeded; a picture that cannot be written only leaves the slot
  // without one.
  if (auto written = write_save_picture(setup_.save_dir, SaveSlot::at(slot_index), picture);
      !written) {
    diagnostics_.report("Failed to save picture: {}", written.error());
  }
}

void PlayerBase::take_screen_pictures(Canvas& canvas) {
  // The overlays a save can be made from; the others are opened far more often and would pay
  // for a picture that no save asks for.
  const bool may_save = std::holds_alternative<overlay::SaveList>(overlay_) ||
                        std::holds_alternative<overlay::Confirmation>(overlay_) ||
                        std::holds_alternative<overlay::Unsaved>(overlay_);
  const bool wanted_under_overlay = may_save && !screen_picture_;
  if (pictures_owed_.empty() && !wanted_under_overlay) return;
  const PlayerStateRecord shown = record();
  std::optional<Picture> picture = canvas.snapshot(save_picture_size(canvas.size()));
  for (const auto& [slot_index, screen] : pictures_owed_) {
    // A slot saved from a screen that is gone (left, say, by the save's own Save and Return)
    // keeps no picture rather than one of another screen.
    if (picture && screen == shown) write_picture(slot_index, *picture);
  }
  pictures_owed_.clear();
  if (wanted_under_overlay) screen_picture_ = ScreenPicture{shown, std::move(picture)};
}

std::optional<LoadedImage> PlayerBase::listed_slot_picture(Canvas& canvas) {
  const auto shown = [&](const std::vector<SlotEntry>& slots,
                         std::size_t selected) -> std::optional<LoadedImage> {
    if (selected >= slots.size() || !slots[selected].modified) return std::nullopt;
    const auto path = existing_save_picture(setup_.save_dir, slots[selected].slot);
    if (!path) return std::nullopt;
    return images_.load_file(canvas, *path, diagnostics_);
  };
  if (const auto* list = std::get_if<overlay::SaveList>(&overlay_)) {
    return shown(list->slots, list->selected);
  }
  if (const auto* list = std::get_if<overlay::LoadList>(&overlay_)) {
    return shown(list->slots, list->selected);
  }
  return std::nullopt;
}

}  // namespace quillon
