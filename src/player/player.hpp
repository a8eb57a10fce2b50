// The player: the one interactive object of a run. It owns the story engine with its dialogs,
// the scene state the dialogs change, the reading position, the menus and overlays, the
// reader's settings and the sound output, and it is driven by the frame loop: window events,
// fixed ticks and redraws. Written once over the StoryEngine contract; each story kind is one
// instantiation, compiled where the kinds are known (start/players.hpp). What does not depend
// on the kind is PlayerBase's (player_base.hpp), each overlay's in its own file. Here the class,
// its creation and its update; its other parts follow in the headers included at the end.
#pragma once

#include <algorithm>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <variant>
#include <vector>

#include "player/input/bindings.hpp"
#include "player/player_base.hpp"
#include "story/story_engine.hpp"

namespace quillon {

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
// Creation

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

}  // namespace quillon

// The rest of Player<E>, a file for each part.
#include "player/player_commands.hpp"
#include "player/player_history.hpp"
#include "player/player_input.hpp"
#include "player/player_saves.hpp"
#include "player/player_skip.hpp"
#include "player/player_steps.hpp"
