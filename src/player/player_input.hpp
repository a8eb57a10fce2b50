// Player<E>'s input: window events, keys, clicks and the wheel, each turned into a command
// for the story or handed to the overlay shown. Part of player.hpp, which includes it after the
// class; not included on its own.
#pragma once

#include <cstdlib>
#include <type_traits>
#include <variant>

#include "player/input/bindings.hpp"
#include "player/player.hpp"
#include "player/screens/toolbar.hpp"

namespace quillon {

template <StoryEngine E>
void Player<E>::handle_event(const WindowEvent& event, LoopControl& loop,
                             const Modifiers& modifiers) {
  if (ended_) return;
  loop_ = &loop;
  update_owed_ = true;
  if (input_stops_skip(event)) {
    loop_ = nullptr;
    return;
  }
  std::visit(
      [&](const auto& happened) {
        using T = std::decay_t<decltype(happened)>;
        if constexpr (std::is_same_v<T, Resized>) {
          resize(happened.width, happened.height);
        } else if constexpr (std::is_same_v<T, CloseRequested>) {
          skip_.reset();
          leave(UnsavedVariant::exit);
        } else if constexpr (std::is_same_v<T, KeyInput>) {
          key(happened, modifiers);
        } else if constexpr (std::is_same_v<T, CursorMoved>) {
          pointer_reported(happened.x, happened.y);
        } else if constexpr (std::is_same_v<T, MouseInput>) {
          if (happened.pressed) click(happened.button, modifiers);
        } else if constexpr (std::is_same_v<T, WheelTurned>) {
          wheel(happened.notches, modifiers);
        }
      },
      event);
  loop_ = nullptr;
  if (!ended_ && !skip_) speak_what_changed();
}

template <StoryEngine E>
void Player<E>::key(const KeyInput& key, const Modifiers& modifiers) {
  if (auto command = any_layer_key_command(key, modifiers)) {
    // Held down, these would flip back and forth with every repeat.
    if (!key.repeat) story_command(*command, StepMode::step);
    return;
  }
  if (!std::holds_alternative<overlay::None>(overlay_)) {
    carry_out(overlay_key(overlay_, key, modifiers, overlay_context()));
    return;
  }
  if (auto command = story_key_command(key, modifiers)) {
    story_command(*command, modifiers.control ? StepMode::skip : StepMode::step);
  }
}

template <StoryEngine E>
void Player<E>::click(MouseButton button, const Modifiers& modifiers) {
  if (!std::holds_alternative<overlay::None>(overlay_)) {
    carry_out(overlay_click(overlay_, button, pointer_in_view(), overlay_context()));
    return;
  }
  if (button != MouseButton::left && button != MouseButton::right) return;
  const bool left = button == MouseButton::left;
  if (left) {
    if (auto pressed = toolbar_button_under_pointer()) {
      flash_toolbar_button(*pressed);
      story_command(kToolbarButtons[*pressed].command, kToolbarButtons[*pressed].mode);
      return;
    }
  }
  select_under_pointer();
  story_command(left ? Command::forward : Command::backward,
                modifiers.control ? StepMode::skip : StepMode::step);
}

template <StoryEngine E>
void Player<E>::wheel(int notches, const Modifiers& modifiers) {
  // Turned towards the reader the wheel goes down a list, or on through the story.
  const Direction direction = notches < 0 ? Direction::forward : Direction::backward;
  for (int notch = 0; notch < std::abs(notches); ++notch) {
    if (!std::holds_alternative<overlay::None>(overlay_)) {
      carry_out(overlay_wheel(overlay_, direction, overlay_context()));
    } else if (std::holds_alternative<screen::Reading>(screen_) ||
               std::holds_alternative<screen::Selecting>(screen_)) {
      story_command(direction == Direction::forward ? Command::forward : Command::backward,
                    modifiers.control ? StepMode::skip : StepMode::step);
    } else {
      story_command(direction == Direction::forward ? Command::next : Command::previous,
                    StepMode::step);
    }
    // A skip the wheel started goes on by itself; the notches left would only stop it.
    if (ended_ || skip_) return;
  }
}

}  // namespace quillon
