// Player<E>'s way back through the reading history: which entries going back can reach, and
// going back to one by the steps of going back block by block, through the choices the history
// took. Part of player.hpp, which includes it after the class; not included on its own.
#pragma once

#include <cstddef>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

#include "player/player.hpp"

namespace quillon {

template <StoryEngine E>
std::optional<E> Player<E>::engine_copy() const {
  BufferSink record;
  if (!engine_.write_record(record)) return std::nullopt;
  ByteSource source(record.bytes);
  auto copy = engine_.read_record(source);
  if (!copy) return std::nullopt;
  return std::move(*copy);
}

template <StoryEngine E>
std::size_t Player<E>::first_open_entry() const {
  const auto& entries = history_.entries();
  const std::size_t count = entries.size();
  if (count == 0) return 0;
  const HistoryEntry latest = entries.back();
  // Where the walk starts: the block shown, or the dialog a step back from a choice list or the
  // ending enters at its end.
  if (const auto* reading = std::get_if<screen::Reading>(&screen_)) {
    if (latest != HistoryEntry{reading->event, reading->block}) return count;
  } else if (const auto* selecting = std::get_if<screen::Selecting>(&screen_)) {
    if (latest != HistoryEntry{selecting->event, 0}) return count;
  } else if (std::holds_alternative<screen::Title>(screen_) ||
             latest.block + 1 != dialog(latest.event).blocks.size() ||
             !offers(candidates(Direction::backward), latest.event)) {
    return count;
  }
  // Within a dialog every block is reached; out of one, the story decides, so the steps are
  // tried on a copy of it.
  std::optional<E> story;
  std::size_t at = count - 1;
  for (; at > 0; --at) {
    const HistoryEntry& here = entries[at];
    if (here.block > 0) continue;
    if (!story && !(story = engine_copy())) break;
    if (!offers(story->revertable_events(), here.event)) break;
    story->revert_event(here.event);
    if (!offers(candidate_events(story->revertable_events(), dialogs_), entries[at - 1].event)) {
      break;
    }
  }
  return at;
}

template <StoryEngine E>
void Player<E>::open_history() {
  show_history(first_open_entry());
}

template <StoryEngine E>
bool Player<E>::step_back_in_history() {
  if (std::holds_alternative<screen::Selecting>(screen_)) {
    enter_chosen();
    return true;
  }
  if (auto* reading = std::get_if<screen::Reading>(&screen_)) {
    reading->box_hidden = false;
    if (reading->block > 0) {
      back_in_dialog(*reading, dialog(reading->event), scene_);
      history_.pop();
      return true;
    }
    if (history_.size() < 2) return false;
    const EventId before = history_.entries()[history_.size() - 2].event;
    back_in_dialog(*reading, dialog(reading->event), scene_);
    return previous_dialog(before);
  }
  if (history_.empty()) return false;
  const EventId latest = history_.latest()->event;
  if (const auto* choosing = std::get_if<screen::Choosing>(&screen_);
      choosing && choosing->direction == Direction::backward) {
    if (!offers(candidates(Direction::backward), latest)) return false;
    show_dialog(latest, DialogEntry::at_end);
    return true;
  }
  if (std::holds_alternative<screen::Title>(screen_)) return false;
  return previous_dialog(latest);
}

template <StoryEngine E>
void Player<E>::go_back_in_history(std::size_t entry) {
  if (entry >= history_.size() || entry < first_open_entry()) return;
  // Every step shortens the history or turns a highlight, a choice list or the ending into the
  // reading of a block, so the walk ends; a step that cannot be taken ends it where it is.
  const std::size_t most_steps = 2 * history_.size() + 2;
  for (std::size_t step = 0; step < most_steps; ++step) {
    if (std::holds_alternative<screen::Reading>(screen_) && history_.size() == entry + 1) return;
    unsaved_ = true;  // as every step back does
    if (!step_back_in_history()) return;
  }
}

}  // namespace quillon
