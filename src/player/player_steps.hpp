// Player<E>'s steps through the story: the candidates each way, entering the next or the
// previous dialog, taking an option of a choice list, and advance, where every forward and
// backward command arrives. Part of player.hpp, which includes it after the class; not
// included on its own.
#pragma once

#include <cstddef>
#include <optional>
#include <variant>
#include <vector>

#include "player/player.hpp"

namespace quillon {

template <StoryEngine E>
std::vector<EventId> Player<E>::candidates(Direction direction) const {
  return candidate_events(
      direction == Direction::forward ? engine_.callable_events() : engine_.revertable_events(),
      dialogs_);
}

template <StoryEngine E>
bool Player<E>::next_dialog() {
  const std::vector<EventId> events = candidates(Direction::forward);
  if (events.size() == 1) {
    engine_.call_event(events[0]);
    show_dialog(events[0], DialogEntry::at_start);
    return true;
  }
  if (events.empty()) {
    show_ending();
    return false;
  }
  show_choices(Direction::forward, events);
  return false;
}

template <StoryEngine E>
bool Player<E>::previous_dialog(std::optional<EventId> taken) {
  if (const auto* reading = std::get_if<screen::Reading>(&screen_)) {
    // After a load whose player record failed, the screen may show a dialog of a state the
    // story has left; its event is then not reverted.
    if (offers(engine_.revertable_events(), reading->event)) {
      engine_.revert_event(reading->event);
    }
    history_.pop_visit();
  }
  const std::vector<EventId> events = candidates(Direction::backward);
  if (taken && offers(events, *taken)) {
    show_dialog(*taken, DialogEntry::at_end);
    return true;
  }
  if (events.size() == 1) {
    show_dialog(events[0], DialogEntry::at_end);
    return true;
  }
  if (events.empty()) {
    show_title();
    return false;
  }
  show_choices(Direction::backward, events);
  return false;
}

template <StoryEngine E>
void Player<E>::choose(Direction direction, StepMode mode) {
  auto& choosing = std::get<screen::Choosing>(screen_);
  const bool skip = mode == StepMode::skip;
  if (direction != choosing.direction) {
    if (skip) {
      start_skip(direction);
    } else {
      direction == Direction::forward ? next_dialog() : previous_dialog();
    }
    return;
  }
  if (!choosing.selected) return;
  const ChoiceEntry entry = choosing.entries[*choosing.selected];
  if (direction == Direction::forward) {
    // The list may be older than the story state (a load that restored the story but not
    // the screen); an option the story no longer offers is not taken.
    if (!offers(engine_.callable_events(), entry.event)) return;
    play(InterfaceSound::choose);
    engine_.call_event(entry.event);
    if (skip) {
      // The chosen dialog is passed without being shown.
      history_.push_blocks(entry.event, 0, dialog(entry.event).blocks.size());
      start_skip(Direction::forward);
      return;
    }
    show_selecting(entry);
    return;
  }
  play(InterfaceSound::return_back);
  show_dialog(entry.event, DialogEntry::at_end);
  if (skip) start_skip(Direction::backward);
}

template <StoryEngine E>
std::optional<MenuAction> Player<E>::advance(Direction direction, StepMode mode) {
  stop_speech();
  const bool forward = direction == Direction::forward;
  const bool skip = mode == StepMode::skip;
  if (auto* title = std::get_if<screen::Title>(&screen_)) {
    // Nothing on the title changes the story but New: leaving from here has nothing to save,
    // and asking would offer to write the story's start over the reader's quick save.
    if (!forward) return MenuAction::quit;
    if (!title->menu.selected) return std::nullopt;
    switch (title->menu.items[*title->menu.selected].kind) {
      case MenuItemKind::continue_game:
        return MenuAction::continue_game;
      case MenuItemKind::load_game:
        return MenuAction::open_load_list;
      case MenuItemKind::new_game:
        unsaved_ = true;
        play(InterfaceSound::confirm);
        history_.clear();
        skip ? start_skip(Direction::forward) : void(next_dialog());
        return std::nullopt;
      default:
        return MenuAction::quit;
    }
  }
  unsaved_ = true;
  if (auto* ending = std::get_if<screen::Ending>(&screen_)) {
    if (!forward) {
      skip ? start_skip(Direction::backward) : void(previous_dialog());
      return std::nullopt;
    }
    if (!ending->menu.selected) return std::nullopt;
    return ending->menu.items[*ending->menu.selected].kind == MenuItemKind::restart
               ? MenuAction::reset
               : MenuAction::exit;
  }
  if (std::holds_alternative<screen::Selecting>(screen_)) {
    enter_chosen();
    return std::nullopt;
  }
  if (std::holds_alternative<screen::Choosing>(screen_)) {
    choose(direction, mode);
    return std::nullopt;
  }
  auto& reading = std::get<screen::Reading>(screen_);
  if (reading.box_hidden) {
    reading.box_hidden = false;
    return std::nullopt;
  }
  if (skip) {
    start_skip(direction);
    return std::nullopt;
  }
  if (forward) {
    play(InterfaceSound::advance);
    const std::size_t block = reading.block;
    if (forward_in_dialog(reading, dialog(reading.event), scene_) == DialogStep::left_dialog) {
      next_dialog();
    } else if (reading.block != block) {
      history_.push({reading.event, reading.block});
    }
  } else if (back_in_dialog(reading, dialog(reading.event), scene_) == DialogStep::left_dialog) {
    previous_dialog();
  } else {
    history_.pop();
  }
  return std::nullopt;
}

}  // namespace quillon
