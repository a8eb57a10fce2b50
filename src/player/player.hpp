// The player: the one interactive object of a run. It owns the story engine with its dialogs,
// the scene state the dialogs change, the reading position, the menus and overlays, the
// reader's settings and the sound output, and it is driven by the frame loop: window events,
// fixed ticks and redraws. Written once over the StoryEngine contract; each story kind is one
// instantiation, compiled where the kinds are known (start/players.hpp). What does not depend
// on the kind is PlayerBase's (player_base.hpp), each overlay's in its own file.
#pragma once

#include <algorithm>
#include <cstddef>
#include <optional>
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

// A skip stops where the story would otherwise go round for ever: when a dialog is entered with
// an engine state that the same skip has already passed through.
class SkipGuard {
 public:
  template <StoryEngine E>
  bool first_visit(const E& engine) {
    BufferSink record;
    if (!engine.write_record(record)) return false;
    return seen_.insert(std::move(record.bytes)).second;
  }

 private:
  std::unordered_set<std::string> seen_;
};

template <StoryEngine E>
class Player final : public PlayerBase {
 public:
  // Steps of creation: the user settings file is read, the title menu lists Continue when a
  // save slot exists, and the sound output is opened.
  Player(E engine, EventDialogs dialogs, std::string initial_record, PlayerSetup setup,
         const OpenSoundOutput& open_sounds, Diagnostics& diagnostics);

  void update(float dt) override;
  void handle_event(const WindowEvent& event, LoopControl& loop,
                    const Modifiers& modifiers) override;

  const E& engine() const { return engine_; }

  // The operations behind the bindings, public so that tests can call them directly.
  std::optional<MenuAction> advance(Direction direction, StepMode mode);
  void run_action(MenuAction action);
  void save_to(std::size_t slot_index);
  void load_from(std::size_t slot_index);
  void reset_story();

 private:
  static bool offers(const std::vector<EventId>& events, EventId event) {
    return std::find(events.begin(), events.end(), event) != events.end();
  }
  std::vector<EventId> candidates(Direction direction) const;
  bool next_dialog();
  bool previous_dialog();
  void choose(Direction direction, StepMode mode);
  void skip_forward();
  void skip_backward();
  void end_program();
  // Exit or back to the title: asks first when progress is unsaved.
  void leave(UnsavedVariant where);
  void leave_now(UnsavedVariant where);
  void update_aspects();
  void rebuild(const PlayerStateRecord& record);
  void key(const KeyInput& key, const Modifiers& modifiers);
  void click(MouseButton button, const Modifiers& modifiers);
  void story_command(Command command, StepMode mode);
  // What an overlay asked for, after its sound: the one place its actions take effect.
  void carry_out(const OverlayResult& result);

  E engine_;
  std::string initial_record_;
  LoopControl* loop_ = nullptr;  // during handle_event
  bool ended_ = false;
};

// ---------------------------------------------------------------------------------------------
// Creation, candidates, the forward and backward steps

template <StoryEngine E>
Player<E>::Player(E engine, EventDialogs dialogs, std::string initial_record, PlayerSetup setup,
                  const OpenSoundOutput& open_sounds, Diagnostics& diagnostics)
    : PlayerBase(std::move(dialogs), std::move(setup), diagnostics),
      engine_(std::move(engine)),
      initial_record_(std::move(initial_record)) {
  if (open_sounds) sounds_ = open_sounds();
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
bool Player<E>::previous_dialog() {
  if (const auto* reading = std::get_if<screen::Reading>(&screen_)) {
    // After a load whose player record failed, the screen may show a dialog of a state the
    // story has left; its event is then not reverted.
    if (offers(engine_.revertable_events(), reading->event)) {
      engine_.revert_event(reading->event);
    }
  }
  const std::vector<EventId> events = candidates(Direction::backward);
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
void Player<E>::skip_forward() {
  SkipGuard guard;
  while (next_dialog()) {
    if (!guard.first_visit(engine_)) return;
    scene_.clear(SettingLevel::dialog);
  }
}

template <StoryEngine E>
void Player<E>::skip_backward() {
  SkipGuard guard;
  while (previous_dialog()) {
    if (!guard.first_visit(engine_)) return;
    scene_.clear(SettingLevel::dialog);
  }
}

template <StoryEngine E>
void Player<E>::choose(Direction direction, StepMode mode) {
  auto& choosing = std::get<screen::Choosing>(screen_);
  const bool skip = mode == StepMode::skip;
  if (direction != choosing.direction) {
    if (skip) {
      direction == Direction::forward ? skip_forward() : skip_backward();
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
      skip_forward();
      return;
    }
    show_selecting(entry);
    return;
  }
  play(InterfaceSound::return_back);
  show_dialog(entry.event, DialogEntry::at_end);
  if (skip) skip_backward();
}

// ---------------------------------------------------------------------------------------------
// advance and the menu actions

template <StoryEngine E>
std::optional<MenuAction> Player<E>::advance(Direction direction, StepMode mode) {
  unsaved_ = true;
  const bool forward = direction == Direction::forward;
  const bool skip = mode == StepMode::skip;
  if (auto* title = std::get_if<screen::Title>(&screen_)) {
    if (!forward) return MenuAction::exit;
    if (!title->menu.selected) return std::nullopt;
    switch (title->menu.items[*title->menu.selected].kind) {
      case MenuItemKind::continue_game:
        return MenuAction::continue_game;
      case MenuItemKind::load_game:
        return MenuAction::open_load_list;
      case MenuItemKind::new_game:
        play(InterfaceSound::confirm);
        skip ? skip_forward() : void(next_dialog());
        return std::nullopt;
      default:
        return MenuAction::exit;
    }
  }
  if (auto* ending = std::get_if<screen::Ending>(&screen_)) {
    if (!forward) {
      skip ? skip_backward() : void(previous_dialog());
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
    forward ? skip_forward() : skip_backward();
    scene_.clear(SettingLevel::dialog);
    return std::nullopt;
  }
  if (forward) {
    play(InterfaceSound::advance);
    if (forward_in_dialog(reading, dialog(reading.event), scene_) == DialogStep::left_dialog) {
      next_dialog();
    }
  } else if (back_in_dialog(reading, dialog(reading.event), scene_) == DialogStep::left_dialog) {
    previous_dialog();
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
  ended_ = true;
  if (loop_) loop_->end_loop();
}

// ---------------------------------------------------------------------------------------------
// Saves, loads and the reset

template <StoryEngine E>
void Player<E>::save_to(std::size_t slot_index) {
  if (save_game(slot_file(slot_index), engine_, record(), E::kEventWidth, diagnostics_)) {
    unsaved_ = false;
  }
}

template <StoryEngine E>
void Player<E>::rebuild(const PlayerStateRecord& record) {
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
    rebuild_reading(std::get<ReadingRecord>(record));
  }
}

template <StoryEngine E>
void Player<E>::load_from(std::size_t slot_index) {
  auto loaded = load_game(slot_file(slot_index), engine_, E::kEventWidth, diagnostics_);
  if (!loaded) return;
  engine_ = std::move(loaded->engine);
  scene_.clear(SettingLevel::dialog);
  if (loaded->record) rebuild(*loaded->record);
  unsaved_ = false;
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
  scene_.clear(SettingLevel::dialog);
  show_title();
  unsaved_ = false;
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
  clock_ += dt;
  update_owed_ = false;
  if (!std::holds_alternative<overlay::None>(overlay_) || ended_) return;
  update_aspects();
  if (tick_screen(dt) == Tick::auto_advance) advance(Direction::forward, StepMode::step);
}

// ---------------------------------------------------------------------------------------------
// Input

template <StoryEngine E>
void Player<E>::handle_event(const WindowEvent& event, LoopControl& loop,
                             const Modifiers& modifiers) {
  if (ended_) return;
  loop_ = &loop;
  update_owed_ = true;
  std::visit(
      [&](const auto& happened) {
        using T = std::decay_t<decltype(happened)>;
        if constexpr (std::is_same_v<T, Resized>) {
          resize(happened.width, happened.height);
        } else if constexpr (std::is_same_v<T, CloseRequested>) {
          leave(UnsavedVariant::exit);
        } else if constexpr (std::is_same_v<T, KeyInput>) {
          key(happened, modifiers);
        } else if constexpr (std::is_same_v<T, CursorMoved>) {
          pointer_ = {happened.x - window_width_ / 2, happened.y - window_height_ / 2};
          hover();
        } else if constexpr (std::is_same_v<T, MouseInput>) {
          if (happened.pressed) click(happened.button, modifiers);
        }
      },
      event);
  loop_ = nullptr;
}

template <StoryEngine E>
void Player<E>::key(const KeyInput& key, const Modifiers& modifiers) {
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
  story_command(left ? Command::forward : Command::backward,
                modifiers.control ? StepMode::skip : StepMode::step);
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
    case Command::activate:
      return;
  }
}

template <StoryEngine E>
void Player<E>::carry_out(const OverlayResult& result) {
  if (result.sound) play(*result.sound);
  std::visit(Overloaded{
                 [](action::Stay) {},
                 [&](action::Close) { close_overlay(); },
                 [&](action::OpenPauseMenu) { open_pause_menu(); },
                 [&](action::OpenCharacters) { show_overlay(overlay::Characters{}); },
                 [&](action::OpenSettings) { show_overlay(overlay::SettingsMenu{}); },
                 [&](action::OpenSaveList) { open_save_list(); },
                 [&](action::OpenLoadList) { open_load_list(); },
                 [&](action::StoreSettings) {
                   store_user_settings();
                   open_pause_menu();
                 },
                 [&](action::SaveToSlot save) {
                   save_to(save.slot);
                   play(InterfaceSound::save);
                   close_overlay();
                 },
                 [&](action::LoadSlot load) {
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
             },
             result.action);
}

}  // namespace quillon
