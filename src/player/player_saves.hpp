// Player<E>'s saves, loads and reset, handing over to the player of the story loaded again,
// and starting inside the story. Part of player.hpp, which includes it after the class; not
// included on its own.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <utility>
#include <variant>

#include "player/player.hpp"
#include "player/state/save_file.hpp"

namespace quillon {

template <StoryEngine E>
void Player<E>::save_to(std::size_t slot_index) {
  KeptLines kept(diagnostics_);
  if (!save_game(slot_file(slot_index), engine_, record(), E::kEventWidth, kept)) {
    notify_each(kept);
    return;
  }
  unsaved_ = false;
  store_history(slot_index);
  save_picture(slot_index);
  notify("Saved to " + slot_display_name(SaveSlot::at(slot_index)));
}

template <StoryEngine E>
void Player<E>::rebuild(const PlayerStateRecord& record, Diagnostics& diagnostics) {
  if (std::holds_alternative<TitleRecord>(record)) {
    show_title();
  } else if (std::holds_alternative<EndingRecord>(record)) {
    show_ending();
  } else if (std::holds_alternative<ForwardChoiceRecord>(record)) {
    next_dialog();
  } else if (std::holds_alternative<BackwardChoiceRecord>(record)) {
    show_ending();
    previous_dialog();
  } else {
    rebuild_reading(std::get<ReadingRecord>(record), diagnostics);
  }
}

template <StoryEngine E>
void Player<E>::load_from(std::size_t slot_index) {
  // The messages of a load that failed, in part or in whole, show as notices too.
  KeptLines kept(diagnostics_);
  auto loaded = load_game(slot_file(slot_index), engine_, E::kEventWidth, kept);
  if (loaded) {
    engine_ = std::move(loaded->engine);
    skip_.reset();
    scene_.clear(SettingLevel::dialog);
    // Without the player's record the screen stays as it was, and no history leads to it.
    history_.clear();
    if (loaded->record) {
      restore_history(slot_index);
      rebuild(*loaded->record, kept);
      drop_history_leading_elsewhere();
    }
    unsaved_ = false;
  }
  if (!kept.lines.empty()) {
    notify_each(kept);
  } else if (loaded) {
    notify("Loaded " + slot_display_name(SaveSlot::at(slot_index)));
  }
}

template <StoryEngine E>
void Player<E>::reset_story() {
  ByteSource source(initial_record_);
  auto restored = engine_.read_record(source);
  if (!restored) {
    report_reset_failure(restored.error());
    return;
  }
  engine_ = std::move(*restored);
  skip_.reset();
  scene_.clear(SettingLevel::dialog);
  show_title();
  unsaved_ = false;
}

template <StoryEngine E>
PlayerHandOver Player<E>::hand_over() {
  store_user_settings_if_changed();
  CollectedDiagnostics unwritten;  // a record that cannot be written hands over the title
  return PlayerHandOver{
      .game = game_bytes(engine_, record(), E::kEventWidth, unwritten).value_or(std::string()),
      .history = history_bytes(history_),
      .unsaved = unsaved_,
      .auto_mode = auto_mode_,
      .view = view_,
  };
}

template <StoryEngine E>
bool Player<E>::take_over(const PlayerHandOver& handed) {
  auto_mode_ = handed.auto_mode;
  ByteSource source(handed.game);
  auto restored = engine_.read_record(source);
  if (!restored) return false;
  auto record = read_player_state(source, E::kEventWidth);
  // Bytes left over were written for a story with more to record than this one has.
  if (!record || !source.rest().empty()) return false;
  if (const auto* reading = std::get_if<ReadingRecord>(&*record)) {
    const auto found = dialogs_.find(reading->event);
    if (found == dialogs_.end() || found->second.blocks.empty() ||
        !offers(restored->revertable_events(), reading->event)) {
      return false;
    }
  }
  engine_ = std::move(*restored);
  skip_.reset();
  scene_.clear(SettingLevel::dialog);
  history_.clear();
  if (auto entries = parse_history(handed.history); entries && check_history(*entries, dialogs_)) {
    history_.assign(*entries);
  }
  CollectedDiagnostics unused;  // the record was checked above
  rebuild(*record, unused);
  // A history the edit has cut off from the block shown is let go: it was the way here.
  if (const auto* reading = std::get_if<screen::Reading>(&screen_);
      reading && history_.latest() != HistoryEntry{reading->event, reading->block}) {
    history_.clear();
  }
  unsaved_ = handed.unsaved;
  view_ = handed.view;
  return true;
}

template <StoryEngine E>
void Player<E>::start_at(std::span<const EventId> way) {
  history_.clear();
  for (const EventId event : way.first(way.size() - 1)) {
    engine_.call_event(event);
    history_.push_blocks(event, 0, dialog(event).blocks.size());
  }
  engine_.call_event(way.back());
  scene_.clear(SettingLevel::dialog);
  show_dialog(way.back(), DialogEntry::at_start);
  unsaved_ = true;
}

}  // namespace quillon
