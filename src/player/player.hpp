// The player: the one interactive object of a run. It owns the story engine with its dialogs,
// the scene state the dialogs change, the reading position, the menus and overlays, the
// reader's settings and the sound output, and it is driven by the frame loop: window events,
// fixed ticks and redraws. Written once over the StoryEngine contract; each story kind is one
// instantiation, compiled where the kinds are known (start/players.hpp). What does not depend
// on the kind is PlayerBase's (player_base.hpp), each overlay's in its own file.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_set>
#include <utility>
#include <variant>
#include <vector>

#include "player/input/bindings.hpp"
#include "player/player_base.hpp"
#include "player/screens/toolbar.hpp"
#include "player/state/save_file.hpp"
#include "story/story_engine.hpp"
#include "util/overloaded.hpp"

namespace quillon {

// The most dialogs a skip passes through in one call: a skip through a long chain goes on over
// several frames, so the window keeps drawing and answering the reader meanwhile.
inline constexpr std::size_t kSkipDialogsPerUpdate = 512;

template <StoryEngine E>
class Player final : public PlayerBase {
 public:
  // Steps of creation: the user settings file is read, the title menu lists Continue when a
  // save slot exists, and the sound output is opened, then the speech when the settings have
  // self-voicing on (later, when the reader turns it on; without `open_speech` it is
  // unavailable).
  Player(E engine, EventDialogs dialogs, std::string initial_record, PlayerSetup setup,
         const OpenSoundOutput& open_sounds, Diagnostics& diagnostics, OpenSpeech open_speech = {});

  void update(float dt) override;
  void handle_event(const WindowEvent& event, LoopControl& loop,
                    const Modifiers& modifiers) override;
  PlayerHandOver hand_over() override;
  bool take_over(const PlayerHandOver& handed) override;
  void start_at(std::span<const EventId> way) override;

  const E& engine() const { return engine_; }
  // Whether a skip is under way: it goes on with each update until it stops by itself, or a
  // key, a click or the wheel stops it.
  bool skipping() const { return skip_.has_value(); }
  // A skip under way moves the story on every update.
  std::chrono::nanoseconds next_update_due() const override {
    return skip_ ? std::chrono::nanoseconds(0) : PlayerBase::next_update_due();
  }

  // The operations behind the bindings, public so that tests can call them directly.
  std::optional<MenuAction> advance(Direction direction, StepMode mode);
  void run_action(MenuAction action);
  void save_to(std::size_t slot_index);
  void load_from(std::size_t slot_index);
  void reset_story();
  void open_history();
  // Back to the history's entry (oldest 0) by the steps of going back one block at a time,
  // through the choices the history took; nothing when its way back is closed.
  void go_back_in_history(std::size_t entry);
  // The oldest history entry that going back can reach from here; the history's size when none
  // can. The way back is closed at a dialog whose event the story cannot revert, or where the
  // story would not lead back to the dialog read before it.
  std::size_t first_open_entry() const;

 private:
  static bool offers(const std::vector<EventId>& events, EventId event) {
    return std::find(events.begin(), events.end(), event) != events.end();
  }
  std::vector<EventId> candidates(Direction direction) const;
  bool next_dialog();
  // With `taken` among the backward candidates, that one is entered instead of a choice list.
  bool previous_dialog(std::optional<EventId> taken = std::nullopt);
  // One step of go_back_in_history; false when the step cannot be taken.
  bool step_back_in_history();
  // A skip passes the rest of the dialog being read: its blocks join the history.
  void pass_rest_of_dialog();
  // A new engine in the same state, for trying steps on; none when the record does not go round.
  std::optional<E> engine_copy() const;
  void choose(Direction direction, StepMode mode);
  // Starts a skip in the direction and takes its first steps. A skip goes dialog after dialog
  // while exactly one way leads on, and stops where it does not enter a dialog (a choice list,
  // the ending, the title) or where it would enter a dialog it has already entered, the one
  // read when it started included: a story that loops is shown where it came round.
  void start_skip(Direction direction);
  // At most kSkipDialogsPerUpdate dialogs further.
  void go_on_skipping();
  void end_program();
  // Exit or back to the title: asks first when progress is unsaved.
  void leave(UnsavedVariant where);
  void leave_now(UnsavedVariant where);
  void update_aspects();
  // A record that names no screen to show is reported to `diagnostics`.
  void rebuild(const PlayerStateRecord& record, Diagnostics& diagnostics);
  void key(const KeyInput& key, const Modifiers& modifiers);
  void click(MouseButton button, const Modifiers& modifiers);
  void wheel(int notches, const Modifiers& modifiers);
  // A key press, a click or the wheel while a skip is under way stops the skip and does
  // nothing else; true when it did. Auto-repeats of a held key only wait.
  bool input_stops_skip(const WindowEvent& event);
  void story_command(Command command, StepMode mode);
  // What an overlay asked for, after its sound: the one place its actions take effect.
  void carry_out(const OverlayResult& result);

  struct SkipRun {
    Direction direction = Direction::forward;
    std::unordered_set<EventId> entered;  // the dialogs' events
  };

  E engine_;
  std::string initial_record_;
  LoopControl* loop_ = nullptr;  // during handle_event
  bool ended_ = false;
  std::optional<SkipRun> skip_;
};

// ---------------------------------------------------------------------------------------------
// Creation, candidates, the forward and backward steps

template <StoryEngine E>
Player<E>::Player(E engine, EventDialogs dialogs, std::string initial_record, PlayerSetup setup,
                  const OpenSoundOutput& open_sounds, Diagnostics& diagnostics,
                  OpenSpeech open_speech)
    : PlayerBase(std::move(dialogs), std::move(setup), diagnostics),
      engine_(std::move(engine)),
      initial_record_(std::move(initial_record)) {
  if (open_sounds) sounds_ = open_sounds();
  apply_volume();
  open_speech_ = std::move(open_speech);
  start_speech();
}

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

// ---------------------------------------------------------------------------------------------
// advance and the menu actions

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

template <StoryEngine E>
void Player<E>::run_action(MenuAction action) {
  switch (action) {
    case MenuAction::continue_game:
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

template <StoryEngine E>
void Player<E>::leave(UnsavedVariant where) {
  if (unsaved_) {
    show_overlay(overlay::Unsaved{.variant = where, .selected = UnsavedButton::save});
  } else {
    leave_now(where);
  }
}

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
  store_user_settings_if_changed();
  ended_ = true;
  if (loop_) loop_->end_loop();
}

// ---------------------------------------------------------------------------------------------
// Saves, loads and the reset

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

// ---------------------------------------------------------------------------------------------
// Handing over to the player of the story loaded again, and starting inside the story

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

// ---------------------------------------------------------------------------------------------
// The frame update

template <StoryEngine E>
void Player<E>::update_aspects() {
  std::vector<AspectValue> values = engine_.aspect_values();
  if (applied_aspects_ && *applied_aspects_ == values) return;
  scene_.clear(SettingLevel::aspect);
  for (std::size_t aspect = 0; aspect < values.size(); ++aspect) {
    if (aspect >= setup_.aspect_changes.size()) break;
    const auto& per_value = setup_.aspect_changes[aspect];
    // Values come from save files too; one the settings do not know has no changes.
    if (values[aspect] >= per_value.size()) continue;
    for (const SettingChange& change : per_value[values[aspect]]) {
      scene_.apply(change, SettingLevel::aspect);
    }
  }
  applied_aspects_ = std::move(values);
}

template <StoryEngine E>
void Player<E>::update(float dt) {
  advance_clock(dt);
  update_speech();
  update_owed_ = false;
  if (!std::holds_alternative<overlay::None>(overlay_) || ended_) return;
  if (skip_) {
    // No reveal or automatic advance on the way: the skip moves the story by itself, and only
    // where it stops is said.
    go_on_skipping();
    update_aspects();
    if (!skip_) speak_what_changed();
    return;
  }
  update_aspects();
  if (tick_screen(dt) == Tick::auto_advance) advance(Direction::forward, StepMode::step);
  speak_what_changed();
}

// ---------------------------------------------------------------------------------------------
// Input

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
    case Command::activate:
    case Command::page_up:
    case Command::page_down:
      return;
  }
}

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
                   if (save.confirmed == Confirmed::no && slot_holds_save(save.slot)) {
                     show_overlay(overlay::Confirmation{.question = ConfirmQuestion::overwrite,
                                                        .slot = save.slot});
                     return;
                   }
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

}  // namespace quillon

// The way back through the history, the rest of Player<E>.
#include "player/player_history.hpp"
