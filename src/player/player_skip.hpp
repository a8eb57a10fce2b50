// Player<E>'s skips: starting one, going on with it a number of dialogs each update, the
// blocks it passes joining the history, and the input that stops it. Part of player.hpp, which
// includes it after the class; not included on its own.
#pragma once

#include <cstddef>
#include <variant>

#include "player/player.hpp"

namespace quillon {

// The most dialogs a skip passes through in one call: a skip through a long chain goes on over
// several frames, so the window keeps drawing and answering the reader meanwhile.
inline constexpr std::size_t kSkipDialogsPerUpdate = 512;

template <StoryEngine E>
void Player<E>::pass_rest_of_dialog() {
  if (const auto* reading = std::get_if<screen::Reading>(&screen_)) {
    history_.push_blocks(reading->event, reading->block + 1, dialog(reading->event).blocks.size());
  }
}

template <StoryEngine E>
void Player<E>::start_skip(Direction direction) {
  skip_ = SkipRun{.direction = direction, .entered = {}};
  if (const auto* reading = std::get_if<screen::Reading>(&screen_)) {
    skip_->entered.insert(reading->event);
    // A forward skip passes the rest of the dialog being read: its blocks join the history.
    if (direction == Direction::forward) pass_rest_of_dialog();
  }
  go_on_skipping();
}

template <StoryEngine E>
void Player<E>::go_on_skipping() {
  for (std::size_t step = 0; step < kSkipDialogsPerUpdate; ++step) {
    // The dialog passed leaves nothing at the dialog level: the one entered next, or the
    // screen the skip stops at, starts from a clean level.
    scene_.clear(SettingLevel::dialog);
    const bool entered = skip_->direction == Direction::forward ? next_dialog() : previous_dialog();
    if (!entered || !skip_->entered.insert(std::get<screen::Reading>(screen_).event).second) {
      skip_.reset();
      return;
    }
    if (skip_->direction == Direction::forward) pass_rest_of_dialog();
  }
}

template <StoryEngine E>
bool Player<E>::input_stops_skip(const WindowEvent& event) {
  if (!skip_) return false;
  if (const auto* key = std::get_if<KeyInput>(&event)) {
    if (!key->pressed) return false;
    if (!key->repeat) skip_.reset();
    return true;
  }
  const auto* button = std::get_if<MouseInput>(&event);
  if ((button && button->pressed) || std::holds_alternative<WheelTurned>(event)) {
    skip_.reset();
    return true;
  }
  return false;
}

}  // namespace quillon
