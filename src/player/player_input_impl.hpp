// The player's input: window events, the commands of the key table per overlay, clicks and the
// toolbar's buttons. Part of player.cpp, which instantiates the player for every story kind;
// kept in a file of its own for its length.
#pragma once

#include <cstddef>
#include <iterator>
#include <optional>
#include <variant>

#include "player/input/bindings.hpp"
#include "player/player.hpp"
#include "player/screens/toolbar.hpp"

namespace quillon {
namespace player_input {

// Moves a menu highlight one place and wraps at both ends. An empty menu leaves it untouched,
// which also keeps the remainder below from dividing by zero.
inline void step_selection(std::optional<std::size_t>& selected, std::size_t count, bool forward) {
  if (count == 0) return;
  // With nothing highlighted yet, the first move lands on entry 0 in either direction.
  if (!selected) {
    selected = 0;
    return;
  }
  // Adding count before taking 1 away keeps the unsigned index from going below zero: from entry 0
  // of 5, a step back gives (0 + 5 - 1) % 5 = 4, and a step forward from 4 gives 5 % 5 = 0.
  selected = forward ? (*selected + 1) % count : (*selected + count - 1) % count;
}

// Finds the key layer by the position of the overlay's type in the Overlay variant, so kLayers
// must list its layers in the order of the variant's alternatives.
inline InputLayer layer_of(const Overlay& layer) {
  constexpr InputLayer kLayers[] = {
      InputLayer::story,          InputLayer::pause_menu, InputLayer::settings_menu,
      InputLayer::characters,     InputLayer::save_list,  InputLayer::load_list,
      InputLayer::unsaved_dialog,
  };
  // This catches an alternative added or removed without its layer, but not two that changed
  // places; reordering Overlay means reordering the table by hand.
  static_assert(std::size(kLayers) == std::variant_size_v<Overlay>);
  return kLayers[layer.index()];
}

}  // namespace player_input

// ---------------------------------------------------------------------------------------------
// Input

template <StoryEngine E>
void Player<E>::handle_event(const WindowEvent& event, LoopControl& loop,
                             const Modifiers& modifiers) {
  // Once the program has ended, events still waiting in the queue change nothing.
  if (ended_) return;
  // The loop is borrowed for the length of this one event; the pointer is cleared again below
  // because the reference need not outlive the call.
  loop_ = &loop;
  std::visit(
      [&](const auto& happened) {
        using T = std::decay_t<decltype(happened)>;
        // The branch is picked at compile time from the event's type; an event type without a
        // branch here passes through with no effect.
        if constexpr (std::is_same_v<T, Resized>) {
          resize(happened.width, happened.height);
        } else if constexpr (std::is_same_v<T, CloseRequested>) {
          request_exit();
        } else if constexpr (std::is_same_v<T, KeyInput>) {
          // The same key can mean different commands under different overlays, so the lookup
          // starts from the overlay open now; a key with no command there is dropped.
          if (auto found = key_command(player_input::layer_of(overlay_), happened, modifiers)) {
            command(*found, modifiers);
          }
        } else if constexpr (std::is_same_v<T, CursorMoved>) {
          // Pointer positions count from the middle of the window: in a window 800 wide, x = 100
          // becomes 100 - 400 = -300. It has to be stored before hover() runs, so that the new
          // position is in place.
          pointer_ = {happened.x - window_width_ / 2, happened.y - window_height_ / 2};
          hover();
        } else if constexpr (std::is_same_v<T, MouseInput>) {
          // A click acts on the press; the release that follows is ignored.
          if (happened.pressed) click(happened.button, modifiers);
        }
      },
      event);
  // The returns inside the visitor leave just the lambda, so control still comes through here
  // after them.
  loop_ = nullptr;
}

// Hands a command to the overlay on top, or to the story when there is none. The visitor's layer
// refers into overlay_, so once a branch has assigned overlay_ or called something that replaces
// it, layer must not be touched again.
template <StoryEngine E>
void Player<E>::command(Command command, const Modifiers& modifiers) {
  // Lets lists that keep a plain index share the wrapping of step_selection, which works on an
  // optional one. With a count of 0 the index stays as it was.
  const auto next = [&](std::size_t& selected, std::size_t count, bool forward) {
    std::optional<std::size_t> moved = selected;
    player_input::step_selection(moved, count, forward);
    if (moved) selected = *moved;
  };
  std::visit(
      [&](auto& layer) {
        using L = std::decay_t<decltype(layer)>;
        if constexpr (std::is_same_v<L, overlay::None>) {
          story_command(command, modifiers);
        } else if constexpr (std::is_same_v<L, overlay::PauseMenu>) {
          if (command == Command::next || command == Command::previous) {
            play(InterfaceSound::navigate);
            player_input::step_selection(layer.menu.selected, layer.menu.items.size(),
                                         command == Command::next);
          } else if (command == Command::forward) {
            activate_pause_item();
          } else if (command == Command::escape) {
            play(InterfaceSound::back);
            overlay_ = overlay::None{};
          }
        } else if constexpr (std::is_same_v<L, overlay::SettingsMenu>) {
          // Next and previous choose a setting, while forward and backward change its value, so
          // here these two do not move the story.
          switch (command) {
            case Command::next:
              play(InterfaceSound::navigate);
              user_settings_.select_next();
              break;
            case Command::previous:
              play(InterfaceSound::navigate);
              user_settings_.select_previous();
              break;
            case Command::forward:
              play(InterfaceSound::navigate);
              user_settings_.increase();
              break;
            case Command::backward:
              play(InterfaceSound::navigate);
              user_settings_.decrease();
              break;
            case Command::escape:
              play(InterfaceSound::back);
              // Changes made in the menu stay in user_settings_ until escape writes them out,
              // before the pause menu takes this overlay's place.
              save_user_settings(user_settings_, setup_.user_settings_path, diagnostics_);
              play(InterfaceSound::pause_noise);
              open_pause_menu();
              break;
            default:
              break;
          }
        } else if constexpr (std::is_same_v<L, overlay::Characters>) {
          if (command == Command::next || command == Command::previous) {
            // Leaving before the sound keeps an empty character list silent as well as still.
            if (setup_.characters.empty()) return;
            play(InterfaceSound::navigate);
            next(layer.selected, setup_.characters.size(), command == Command::next);
          } else if (command == Command::escape) {
            play(InterfaceSound::back);
            play(InterfaceSound::pause_noise);
            open_pause_menu();
          }
        } else if constexpr (std::is_same_v<L, overlay::SaveList>) {
          if (command == Command::next || command == Command::previous) {
            play(InterfaceSound::navigate);
            next(layer.selected, layer.slots.size(), command == Command::next);
          } else if (command == Command::activate) {
            // Activating saves to the highlighted slot and closes the whole list, going back to
            // the story rather than to the pause menu as escape does.
            const std::size_t slot = layer.selected;
            save_to(slot);
            play(InterfaceSound::save);
            overlay_ = overlay::None{};
          } else if (command == Command::escape) {
            play(InterfaceSound::back);
            play(InterfaceSound::pause_noise);
            open_pause_menu();
          }
        } else if constexpr (std::is_same_v<L, overlay::LoadList>) {
          if (command == Command::next || command == Command::previous) {
            play(InterfaceSound::navigate);
            layer.selected =
                next_existing_slot(layer.slots, layer.selected, command == Command::next ? 1 : -1);
          } else if (command == Command::activate) {
            // A slot without a modified value has nothing to load, and the index may lie outside
            // an empty list; in both cases the list stays open and no sound is played.
            if (layer.selected >= layer.slots.size() || !layer.slots[layer.selected].modified) {
              return;
            }
            // The index is copied out first because the next line destroys the list that layer
            // refers to.
            const std::size_t slot = layer.selected;
            overlay_ = overlay::None{};
            load_from(slot);
            play(InterfaceSound::load);
          } else if (command == Command::escape) {
            play(InterfaceSound::back);
            overlay_ = overlay::None{};
          }
        } else if constexpr (std::is_same_v<L, overlay::Unsaved>) {
          if (command == Command::next) {
            // The question has three buttons, numbered 0 to 2, with the meanings
            // activate_unsaved_button gives them.
            layer.selected = (layer.selected + 1) % 3;
          } else if (command == Command::previous) {
            // Adding 2 is one step back modulo 3 without going below zero: 0 becomes 2, and 1
            // becomes 0.
            layer.selected = (layer.selected + 2) % 3;
          } else if (command == Command::activate) {
            activate_unsaved_button();
          } else if (command == Command::escape) {
            // Escape drops the question with nothing saved or left, the same outcome as button 2.
            overlay_ = overlay::None{};
          }
        }
      },
      overlay_);
}

// Carries out a command while no overlay is open; the screen shown decides what next and previous
// mean.
template <StoryEngine E>
void Player<E>::story_command(Command command, const Modifiers& modifiers) {
  switch (command) {
    case Command::toggle_auto:
      auto_mode_ = !auto_mode_;
      return;
    case Command::forward:
    case Command::backward:
      // advance() may hand back an action, such as one for a chosen menu item, or none; just an
      // action it returns is run here. Holding control asks it to skip instead of taking a single
      // step.
      if (auto action =
              advance(command == Command::forward ? Direction::forward : Direction::backward,
                      modifiers.control)) {
        run_action(*action);
      }
      return;
    case Command::next:
    case Command::previous: {
      play(InterfaceSound::navigate);
      const bool down = command == Command::next;
      if (auto* reading = std::get_if<screen::Reading>(&screen_)) {
        // A block being read has no list to move through, so next hides its text box and previous
        // brings it back; repeating either one changes nothing further.
        reading->box_hidden = down;
      } else if (auto* title = std::get_if<screen::Title>(&screen_)) {
        player_input::step_selection(title->menu.selected, title->menu.items.size(), down);
      } else if (auto* ending = std::get_if<screen::Ending>(&screen_)) {
        player_input::step_selection(ending->menu.selected, ending->menu.items.size(), down);
      } else if (auto* choosing = std::get_if<screen::Choosing>(&screen_)) {
        player_input::step_selection(choosing->selected, choosing->entries.size(), down);
      }
      return;
    }
    case Command::escape:
      play(InterfaceSound::pause_noise);
      open_pause_menu();
      return;
    case Command::toggle_controls:
      user_settings_.toggle_show_controls();
      return;
    case Command::open_load_list:
      open_load_list();
      return;
    case Command::quick_load:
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
    // Nothing to activate outside an overlay. With each command named and no default label, a
    // compiler that checks enum switches can point out a command added later.
    case Command::activate:
      return;
  }
}

// Runs the highlighted pause menu item. It must be called while overlay_ holds the pause menu,
// since std::get throws for another alternative; both callers are inside their PauseMenu branch.
template <StoryEngine E>
void Player<E>::activate_pause_item() {
  auto& pause = std::get<overlay::PauseMenu>(overlay_);
  if (!pause.menu.selected) return;
  // The kind is copied because pause refers into overlay_, which most cases below replace.
  const MenuItemKind kind = pause.menu.items[*pause.menu.selected].kind;
  play(InterfaceSound::confirm);
  switch (kind) {
    case MenuItemKind::resume:
      overlay_ = overlay::None{};
      return;
    case MenuItemKind::characters:
      overlay_ = overlay::Characters{.selected = 0};
      return;
    case MenuItemKind::settings:
      overlay_ = overlay::SettingsMenu{};
      return;
    case MenuItemKind::save_game:
      open_save_list();
      return;
    case MenuItemKind::load_from_pause:
      open_load_list();
      return;
    case MenuItemKind::main_menu:
      // With unsaved progress the way out goes through the question first, which opens on button
      // 0, saving; otherwise the story is reset at once.
      if (unsaved_) {
        overlay_ = overlay::Unsaved{.variant = UnsavedVariant::return_to_title, .selected = 0};
      } else {
        reset_story();
        overlay_ = overlay::None{};
      }
      return;
    // Exit is handled as the default, so a new kind of menu item without a case of its own would
    // end the program.
    default:
      if (unsaved_) {
        overlay_ = overlay::Unsaved{.variant = UnsavedVariant::exit, .selected = 0};
      } else {
        end_program();
      }
      return;
  }
}

// Answers the unsaved question: button 0 saves to the quick slot and then leaves, 1 leaves without
// saving, 2 cancels. Where leaving leads depends on the variant the question was opened with.
template <StoryEngine E>
void Player<E>::activate_unsaved_button() {
  // A copy rather than a reference, so the variant can still be read whatever happens to overlay_
  // during the save.
  const auto unsaved = std::get<overlay::Unsaved>(overlay_);
  if (unsaved.selected == 2) {
    overlay_ = overlay::None{};
    return;
  }
  if (unsaved.selected == 0) {
    save_to(SaveSlot::quick().index());
    play(InterfaceSound::save);
    // A save that failed leaves the question open, so the reader's progress is not thrown
    // away behind an error message they may never see.
    if (unsaved_) return;
  }
  if (unsaved.variant == UnsavedVariant::exit) {
    end_program();
    return;
  }
  reset_story();
  overlay_ = overlay::None{};
}

// A left click confirms what is highlighted in an overlay, without testing where the pointer is; a
// right click does nothing there. With no overlay the two buttons move the story forward and
// backward.
template <StoryEngine E>
void Player<E>::click(MouseButton button, const Modifiers& modifiers) {
  if (button != MouseButton::left && button != MouseButton::right) return;
  const bool left = button == MouseButton::left;
  std::visit(
      [&](auto& layer) {
        using L = std::decay_t<decltype(layer)>;
        if constexpr (std::is_same_v<L, overlay::None>) {
          // The toolbar is tested before the story, and a hit returns, so pressing a button does
          // not also advance the text beneath it. While the controls are hidden, a click at the
          // same place goes to the story.
          if (left && controls_shown() && unit_valid()) {
            const ToolbarGeometry geometry = toolbar_geometry(unit_, setup_.view_height);
            if (auto pressed = toolbar_button_at(geometry, pointer_)) {
              toolbar_action(*pressed);
              return;
            }
          }
          story_command(left ? Command::forward : Command::backward, modifiers);
        } else if constexpr (std::is_same_v<L, overlay::PauseMenu>) {
          if (left) activate_pause_item();
        } else if constexpr (std::is_same_v<L, overlay::SaveList> ||
                             std::is_same_v<L, overlay::LoadList> ||
                             std::is_same_v<L, overlay::Unsaved>) {
          // Goes through command() so that a click and the activate key share one path; that call
          // may replace the overlay, and layer is not used after it.
          if (left) command(Command::activate, modifiers);
        }
      },
      overlay_);
}

// Carries out a toolbar button by its index, which must follow the order toolbar_button_at counts
// in.
template <StoryEngine E>
void Player<E>::toolbar_action(std::size_t button) {
  flash_button_ = button;
  // Noting the button together with the current clock value lets the time since the press be
  // worked out later.
  flash_time_ = clock_;
  // Here skipping is fixed by the button, not by the control key: the outer pair, 0 and 3, skip,
  // while 1 and 2 take a single step.
  const auto advance_and_act = [&](Direction direction, bool skip) {
    if (auto action = advance(direction, skip)) run_action(*action);
  };
  switch (button) {
    case 0:
      advance_and_act(Direction::backward, true);
      return;
    case 1:
      advance_and_act(Direction::backward, false);
      return;
    case 2:
      advance_and_act(Direction::forward, false);
      return;
    case 3:
      advance_and_act(Direction::forward, true);
      return;
    case 4:
      auto_mode_ = !auto_mode_;
      return;
    case 5:
      save_to(SaveSlot::quick().index());
      play(InterfaceSound::save);
      return;
    case 6:
      open_load_list();
      return;
    case 7:
      play(InterfaceSound::pause_noise);
      open_pause_menu();
      return;
    // Index 7 is the last with a case of its own; a higher one toggles the controls.
    default:
      user_settings_.toggle_show_controls();
      return;
  }
}

}  // namespace quillon
