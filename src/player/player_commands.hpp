// What Player<E>'s commands do: the story commands, the menu actions, leaving the story
// (asking first when progress is unsaved), and what an overlay asks for. Part of player.hpp,
// which includes it after the class; not included on its own.
#pragma once

#include <variant>

#include "player/player.hpp"
#include "util/overloaded.hpp"

namespace quillon {

// Commands given on the story screen enter through story_command, and what an overlay asks for
// enters through carry_out. A forward or backward step may hand back a menu action, which
// run_action then performs. The ways out of the story that have to mind progress meet in leave,
// which either opens the unsaved question or goes on to leave_now; the answers to that question
// come back through carry_out. The flag unsaved_ links these paths: it decides whether to ask, and
// after a save it tells whether leaving may go ahead.
template <StoryEngine E>
void Player<E>::story_command(Command command, StepMode mode) {
  switch (command) {
    case Command::toggle_auto:
      auto_mode_ = !auto_mode_;
      return;
    case Command::forward:
    case Command::backward:
      if (auto action = advance(
              command == Command::forward ? Direction::forward : Direction::backward, mode)) {
        run_action(*action);
      }
      return;
    case Command::next:
    case Command::previous:
      play(InterfaceSound::navigate);
      navigate_screen(command == Command::next ? Direction::forward : Direction::backward);
      return;
    case Command::escape:
      open_pause_menu();
      return;
    case Command::toggle_controls:
      user_settings_.toggle_show_controls();
      relayout_lists();  // the room the toolbar leaves a larger text's menus
      return;
    case Command::open_load_list:
      open_load_list();
      return;
    case Command::quick_load:
      // The quick commands act at once: the questions about overwriting a save or losing progress
      // are asked only in carry_out, for slots chosen from the lists.
      load_from(SaveSlot::quick().index());
      play(InterfaceSound::load);
      return;
    case Command::quick_save:
      save_to(SaveSlot::quick().index());
      play(InterfaceSound::save);
      return;
    case Command::open_save_list:
      open_save_list();
      return;
    case Command::toggle_fullscreen:
      if (loop_) toggle_fullscreen(*loop_);
      return;
    case Command::toggle_mute:
      toggle_mute();
      return;
    case Command::reload:
      // Only raises the flag. This player goes on as it is until whoever runs it takes the request
      // and puts another in its place.
      reload_requested_ = true;
      return;
    case Command::open_history:
      open_history();
      return;
    case Command::toggle_self_voicing:
      toggle_self_voicing();
      return;
    case Command::text_larger:
    case Command::text_smaller:
      step_text_scale(command == Command::text_larger ? 1 : -1);
      return;
    case Command::text_reset:
      reset_text_scale();
      return;
    case Command::toggle_high_contrast:
      toggle_high_contrast();
      return;
    // These do nothing on the story here. They are named instead of falling under a default, so
    // that a compiler checking enum switches can point out a Command added later.
    case Command::activate:
    case Command::page_up:
    case Command::page_down:
      return;
  }
}

// The handlers have no catch-all, so an action type added to the variant does not compile until it
// is handled here.
template <StoryEngine E>
void Player<E>::carry_out(const OverlayResult& result) {
  // The settings menu may have changed the sound volume; its own sound plays at the new one.
  apply_volume();
  if (result.sound) play(*result.sound);
  std::visit(Overloaded{
                 [](action::Stay) {},
                 [&](action::Close) { close_overlay(); },
                 [&](action::OpenPauseMenu) { open_pause_menu(); },
                 [&](action::OpenCharacters) { show_overlay(overlay::Characters{}); },
                 [&](action::OpenSettings) { show_overlay(overlay::SettingsMenu{}); },
                 [&](action::OpenSaveList list) { open_save_list(list.selected); },
                 [&](action::OpenLoadList list) { open_load_list(list.selected); },
                 [&](action::StoreSettings) {
                   store_user_settings();
                   open_pause_menu();
                 },
                 [&](action::SaveToSlot save) {
                   // An occupied slot takes two passes. With slot 3 holding a save, an unconfirmed
                   // request for 3 only opens the question, carrying the 3 along; a confirmed
                   // request for 3 skips this test and saves.
                   if (save.confirmed == Confirmed::no && slot_holds_save(save.slot)) {
                     show_overlay(overlay::Confirmation{.question = ConfirmQuestion::overwrite,
                                                        .slot = save.slot});
                     return;
                   }
                   // Saves while the overlay is still open, because the picture taken of the
                   // screen under it is dropped on closing and the slot's picture is written from
                   // it.
                   save_to(save.slot);
                   play(InterfaceSound::save);
                   close_overlay();
                 },
                 [&](action::LoadSlot load) {
                   if (load.confirmed == Confirmed::no && load_would_lose_progress()) {
                     show_overlay(overlay::Confirmation{.question = ConfirmQuestion::load,
                                                        .slot = load.slot});
                     return;
                   }
                   close_overlay();
                   load_from(load.slot);
                   play(InterfaceSound::load);
                 },
                 [&](action::Leave leaving) { leave(leaving.where); },
                 [&](action::SaveAndLeave leaving) {
                   // Goes to the quick slot without asking about a save already there. Success is
                   // read from unsaved_ below, so save_to must clear it only when the save worked.
                   save_to(SaveSlot::quick().index());
                   play(InterfaceSound::save);
                   // A save that failed leaves the question open, so the reader's progress is not
                   // thrown away behind an error message they may never see.
                   if (!unsaved_) leave_now(leaving.where);
                 },
                 [&](action::LeaveWithoutSaving leaving) { leave_now(leaving.where); },
                 [&](action::OpenHistory) { open_history(); },
                 [&](action::GoBackInHistory back) {
                   close_overlay();
                   go_back_in_history(back.entry);
                 },
             },
             result.action);
}

template <StoryEngine E>
void Player<E>::run_action(MenuAction action) {
  switch (action) {
    case MenuAction::continue_game:
      // With no save to continue from, nothing happens and the menu stays.
      if (auto slot = latest_slot(slot_list(setup_.save_dir))) load_from(slot->index());
      return;
    case MenuAction::open_load_list:
      open_load_list();
      return;
    case MenuAction::reset:
      reset_story();
      return;
    case MenuAction::exit:
      leave(UnsavedVariant::exit);
      return;
    case MenuAction::quit:
      end_program();
      return;
  }
}

// With unsaved progress this only opens the question, with Save selected, and returns; nothing has
// been left yet when the caller goes on.
template <StoryEngine E>
void Player<E>::leave(UnsavedVariant where) {
  if (unsaved_) {
    show_overlay(overlay::Unsaved{.variant = where, .selected = UnsavedButton::save});
  } else {
    leave_now(where);
  }
}

// Asks nothing, so callers must have settled unsaved progress first. Every variant other than exit
// takes the story back to its start and closes the overlay.
template <StoryEngine E>
void Player<E>::leave_now(UnsavedVariant where) {
  if (where == UnsavedVariant::exit) {
    end_program();
    return;
  }
  reset_story();
  close_overlay();
}

template <StoryEngine E>
void Player<E>::end_program() {
  // Settings are written here because ending the program does not pass through show_overlay, which
  // otherwise writes them when the settings menu is left.
  store_user_settings_if_changed();
  // Set even when there is no loop to stop, so the end is still recorded.
  ended_ = true;
  if (loop_) loop_->end_loop();
}

}  // namespace quillon
