// The parts of the player that do not depend on the story kind, compiled once: the screens and
// the open overlay, the scene, the reader's settings, the sounds, the pointer and the window's
// size, and the drawing of a frame. Player<E> (player.hpp) adds the engine and the steps
// through the story.
#pragma once

#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "audio/interface_sound.hpp"
#include "audio/speech.hpp"
#include "canvas/frame_client.hpp"
#include "layout/dialog_layout.hpp"
#include "player/menu_list.hpp"
#include "player/reading/dialog_progress.hpp"
#include "player/screens/notices.hpp"
#include "player/screens/overlay.hpp"
#include "player/state/player_state_record.hpp"
#include "player/state/reading_history.hpp"
#include "player/state/save_slots.hpp"
#include "player/style/style_settings.hpp"
#include "player/user_settings/user_settings.hpp"
#include "scene/scene_drawing.hpp"
#include "scene/scene_settings.hpp"
#include "story/story_engine.hpp"
#include "util/diagnostics.hpp"

namespace quillon {

// ---------------------------------------------------------------------------------------------
// Screens

namespace screen {
struct Title {
  MenuList menu;
  friend bool operator==(const Title&, const Title&) = default;
};
struct Ending {
  MenuList menu;
  friend bool operator==(const Ending&, const Ending&) = default;
};
// A forward option just chosen, shown moving from its choice box into the dialog box.
struct Selecting {
  EventId event = 0;
  ChoiceEntry entry;
  ChangeCounters counters;
  float progress = 0;
  friend bool operator==(const Selecting&, const Selecting&) = default;
};
using Reading = ReadingState;
struct Choosing {
  Direction direction = Direction::forward;
  std::vector<ChoiceEntry> entries;  // in the engine's order
  std::optional<std::size_t> selected;
  friend bool operator==(const Choosing&, const Choosing&) = default;
};
}  // namespace screen

using Screen = std::variant<screen::Title, screen::Ending, screen::Selecting, screen::Reading,
                            screen::Choosing>;

// What a menu item asks the player to do once the advance that chose it is over. `exit` asks
// first when progress is unsaved; `quit` ends the program at once (the title's Exit: the title
// shows the story at its start, with nothing on it to save).
enum class MenuAction : std::uint8_t { continue_game, open_load_list, reset, exit, quit };

// Everything the player is made from besides the engine and its dialogs, as the start-up
// produced it.
struct PlayerSetup {
  // changes[aspect][value]: the scene changes applied at the aspect level while an aspect has
  // that value (multilinear stories).
  std::vector<std::vector<std::vector<SettingChange>>> aspect_changes;
  SceneSettings scene;
  std::optional<DialogLayout> dialog_layout;
  // Character name and description.
  std::vector<std::pair<std::string, std::string>> descriptions;
  // The characters with a display name in the configuration, in the characters list's order.
  std::vector<std::string> characters;
  std::vector<UserSettingRow> user_rows;
  std::string user_settings_path;
  StyleSettings style;
  std::string title;
  float title_size = 1.2f;
  std::string language = "en";  // what self-voicing speaks in
  std::string save_dir;
  std::string image_dir;
  float view_width = 16;
  float view_height = 9;
};

// What a player hands the player that replaces it when the story is loaded again from its files
// (F5, quillon --watch), besides its sound output.
struct PlayerHandOver {
  // The bytes a save slot would hold: the engine's record, then the screen's.
  std::string game;
  // The bytes the history file beside that slot would hold.
  std::string history;
  bool unsaved = false;
  bool auto_mode = false;
  // Where the smoothed view has got to, so that a reload does not set it moving again.
  ViewState view;
};

// In auto mode with self-voicing on, the story moves on this many seconds after a block has
// been said (or after the auto time, when that is shorter).
inline constexpr float kPauseAfterSpeech = 0.5f;

// Opens the sound output when the player is created; null runs the story silently.
using OpenSoundOutput = std::function<std::unique_ptr<SoundOutput>()>;
// Opens self-voicing's speech through the sound output, in the story's language, the first time
// the reader turns it on; the error says why it cannot ("Self-voicing unavailable: {}").
using OpenSpeech = std::function<std::expected<std::unique_ptr<Speech>, std::string>(
    SoundOutput& output, const std::string& language)>;

class PlayerBase : public FrameClient {
 public:
  ~PlayerBase() override;

  const Screen& screen() const { return screen_; }
  const Overlay& current_overlay() const { return overlay_; }
  const SceneSettings& scene() const { return scene_; }
  const UserSettings& user_settings() const { return user_settings_; }
  const ViewState& view() const { return view_; }
  const EventDialogs& dialogs() const { return dialogs_; }
  bool auto_mode() const { return auto_mode_; }
  bool unsaved() const { return unsaved_; }
  const ReadingHistory& history() const { return history_; }
  bool controls_shown() const { return user_settings_.show_controls(); }
  float unit() const { return unit_; }

  const Notices& notices() const { return notices_; }

  // Shows `text` as a notice at the top of the view for a moment (notices.hpp): what the
  // player tells the reader where nothing else on screen would show it.
  void notify(std::string text);

  // The scene, the screen's menu, choices or dialog box, the toolbar, the open overlay and the
  // notices over everything.
  void draw(Canvas& canvas) override;
  // The earliest time at which one of the player's timers can change something; every timer
  // that moves what is drawn answers here.
  std::chrono::nanoseconds next_update_due() const override;

  // ---- Loading the story again and starting inside it, for whoever runs the player
  // (start/story_host.hpp), which makes the players of the story as its files now stand.

  // F5 asks for the story to be loaded again; the request waits here until it is taken.
  bool reload_requested() const { return reload_requested_; }
  void take_reload_request() { reload_requested_ = false; }
  // The reader's place for the player that takes over. The settings menu's changes are written
  // first: the next player reads the reader's settings from their file.
  virtual PlayerHandOver hand_over() = 0;
  // Takes over the place another player of this story kind handed over: the story's state, the
  // screen, the view, the unsaved progress, the auto mode and the history (as far as it leads to
  // the screen in the story as it now is). False, with nothing changed but the auto
  // mode, when the record no longer fits the story (it does not read, or it is reading a dialog
  // the story no longer has or did not come to by its last event).
  virtual bool take_over(const PlayerHandOver& handed) = 0;
  // Plays the events of `way` from the story's start without showing them and enters the
  // dialog of the last, as if the reader had read their way there: the history holds every
  // block of the dialogs passed. `way` is not empty, and each of its events is a forward
  // candidate in turn (the state search found it).
  virtual void start_at(std::span<const EventId> way) = 0;
  // The window's size and the pointer as `before` knew them, for the player that takes over
  // from it: no event tells it again.
  void take_window_from(const PlayerBase& before);
  // The sound output, for the player that takes over.
  std::unique_ptr<SoundOutput> release_sounds() { return std::move(sounds_); }
  // Lets go of every picture the player has loaded on the canvas: a player that is replaced
  // leaves the canvas nothing of its own.
  void release_images(Canvas& canvas) { images_.release_all(canvas); }

 protected:
  // Taken by reference and moved from here, so that the story kinds' players do not each build
  // and destroy a copy of everything a player is made from.
  PlayerBase(EventDialogs&& dialogs, PlayerSetup&& setup, Diagnostics& diagnostics);

  void play(InterfaceSound sound) {
    if (sounds_) sounds_->play(sound);
  }
  bool unit_valid() const { return unit_ > 0 && std::isfinite(unit_); }
  float user_speed(UserSettingKind kind) const { return user_settings_.value(kind); }
  // The pointer in view units; none while the window has no size or has not reported the
  // pointer yet.
  std::optional<Point> pointer_in_view() const;
  std::string slot_file(std::size_t index) const {
    return slot_path(setup_.save_dir, SaveSlot::at(index));
  }
  const DialogScript& dialog(EventId event) const { return dialogs_.at(event); }
  // The speaker of the block shown, if any.
  std::string_view speaker() const;
  MenuList title_menu_now() const;

  // The screens the story's steps lead to. Changes at the dialog level are applied on entry:
  // a dialog entered at its end has them all, one entered at its start those of its first line.
  // The history follows: a dialog entered at its start adds its first block, one entered at its
  // end (a step back) is where the history's way back leads, and the title has no history.
  enum class DialogEntry : std::uint8_t { at_start, at_end };
  void show_dialog(EventId event, DialogEntry entry);
  void show_title();
  void show_ending();
  // The candidates' list, the entry under the pointer selected.
  void show_choices(Direction direction, const std::vector<EventId>& events);
  // The forward option just chosen on its way into the dialog box; its dialog's first line's
  // changes are applied, its first block added to the history.
  void show_selecting(const ChoiceEntry& entry);
  // The history list, its entries from `first_open` on with their way back open.
  void show_history(std::size_t first_open);
  // Every overlay opens through here. Leaving the settings menu with a value changed writes the
  // settings file, whichever way it is left.
  void show_overlay(Overlay shown);
  void close_overlay() { show_overlay(overlay::None{}); }
  // The pause menu opens with its noise, from the story or from an overlay it leads to.
  void open_pause_menu();
  // The lists with their usual first selection, or with `selected`.
  void open_load_list(std::optional<std::size_t> selected = std::nullopt);
  void open_save_list(std::optional<std::size_t> selected = std::nullopt);
  // A save into the slot from the save list asks first: the slot's file is a save.
  bool slot_holds_save(std::size_t slot_index) const;
  // A load from the load list asks first: there is progress no save holds, and the screen is
  // not the title (where the story is at its start and nothing would be lost).
  bool load_would_lose_progress() const;
  // Writes the reader's settings to their file (a failure is reported).
  void store_user_settings();
  // The same when they differ from what the file was last read with or written with.
  void store_user_settings_if_changed();
  // Hands the sound output the volume of the reader's settings (mute, sound-volume).
  void apply_volume();
  // F11 and Alt+Enter: asks the loop for the full screen or the window, and remembers the
  // reader's choice in the settings file once the window has switched.
  void toggle_fullscreen(LoopControl& loop);
  // M: every sound off or on again (then with the navigate sound, so the reader hears it),
  // remembered in the settings file.
  void toggle_mute();
  // Up and Down on the story: hide or show the dialog box, or move a menu's or a choice
  // list's selection.
  void navigate_screen(Direction direction);
  // The window reported the pointer at (x, y), pixels from its top-left corner. Only a move
  // hovers: the first report tells where the pointer rests as the window appears under it, and
  // a report at the place already known is no move either, so a menu keeps the selection it
  // opened with until the reader moves the pointer.
  void pointer_reported(float x, float y);
  // A click on a title or ending menu item or a choice entry selects it first, so that the click
  // acts on what it hit; elsewhere the selection stays.
  void select_under_pointer();
  void resize(int width, int height);
  // The toolbar button under the pointer, when the toolbar is shown and the window has a size.
  std::optional<std::size_t> toolbar_button_under_pointer() const;
  // A toolbar button was clicked: it flashes.
  void flash_toolbar_button(std::size_t button);
  // What the overlays are lent for one call.
  OverlayContext overlay_context();
  // Enters the dialog of the chosen option (the Selecting screen) at its second line.
  void enter_chosen();
  // The screen as a save stores it.
  PlayerStateRecord record() const;
  // The history beside a slot: written after the slot, read after a load restored the story.
  void store_history(std::size_t slot_index);
  void restore_history(std::size_t slot_index);
  // After a load rebuilt the screen: a history that does not end at the block shown is not this
  // save's (it is dropped, with a line saying so).
  void drop_history_leading_elsewhere();
  // The reading screen a save's record names, its block clamped to the dialog's last; a record
  // of an event without a dialog to show is reported to `diagnostics` and changes nothing.
  void rebuild_reading(const ReadingRecord& record, Diagnostics& diagnostics);
  // The initial record could not be read back: "Failed to read initial data: {}" or "Failed to
  // reset simulation".
  void report_reset_failure(const RecordError& error);

  // After a successful save into the slot: its picture is written from the picture of the
  // screen taken under the open overlay, or, when there is none yet, from the next frame's
  // (the old picture goes at once, so none of an older save stands beside the slot).
  void save_picture(std::size_t slot_index);

  // Passes every line on to the player's diagnostics and keeps them, so that a save or load
  // that fails shows its messages as notices too.
  class KeptLines final : public Diagnostics {
   public:
    explicit KeptLines(Diagnostics& next) : next_(next) {}
    void line(std::string text) override {
      lines.push_back(text);
      next_.line(std::move(text));
    }
    std::vector<std::string> lines;

   private:
    Diagnostics& next_;
  };
  void notify_each(const KeptLines& kept);

  // Story time passes on the player's clock, overlays open or not; notices time out by it.
  void advance_clock(float dt);

  // --- self-voicing, larger text and high contrast (player_access.cpp) ---
  // V: self-voicing on or off, remembered in the settings file. On, the view is said anew after
  // the notice.
  void toggle_self_voicing();
  // Control+Plus, Control+Minus, Control+0: the text a step larger or smaller, or back to 100 %.
  void step_text_scale(int steps);
  void reset_text_scale();
  // Control+Shift+H.
  void toggle_high_contrast();
  // Opens the speech when self-voicing is on and the sound output is open, once; a speech that
  // cannot be had is reported once ("Self-voicing unavailable: {}") and the story goes on
  // without it.
  void start_speech();
  // After every event and tick: says what changed, with self-voicing on. A view that opened
  // (a screen, an overlay, a block of the story) is said whole, its title and its selection; in
  // the same view a new selection is said. The notices posted meanwhile are said first. A new
  // utterance cuts the one before.
  void speak_what_changed();
  // An advance stops what is being said.
  void stop_speech() {
    if (speech_) speech_->stop();
  }
  // Once a tick, overlays open or not: the speech goes on being made.
  void update_speech() {
    if (speech_) speech_->update();
  }
  // The text scale and high contrast as the scene draws them (ReaderLook), after any change of
  // them or of the toolbar; the menus and choices open are laid out anew, their selections kept.
  void apply_reader_look();
  void relayout_lists();
  // Above a text scale of 1 a menu is kept inside the view, over the toolbar on the story's
  // screens, and a choice list the same (after it is fitted to its texts).
  MenuList in_view(MenuList menu, bool over_toolbar) const;
  void keep_choices_in_view(std::vector<ChoiceEntry>& entries) const;
  // The toolbar's scale: the text scale, as far as the bar fits the view.
  float toolbar_scale() const;
  // The style colours as drawn: the story's, or high contrast's.
  const StyleSettings& shown_style() const {
    return user_settings_.high_contrast() ? contrast_style_ : setup_.style;
  }
  // Whether self-voicing is still saying something: auto mode waits for it.
  bool voice_busy() const {
    return user_settings_.self_voicing() && speech_ && speech_->speaking();
  }

  enum class Tick : std::uint8_t { done, auto_advance };
  // One tick of story time on the screen with no overlay open: the highlight of a chosen
  // option, the reveal, and the auto mode's timer, which asks for an advance when it runs out.
  Tick tick_screen(float dt);
  // Story seconds before an update can change the screen with no overlay open (0: the next
  // one may; infinity: none can until an event).
  double screen_change_after() const;

  PlayerSetup setup_;
  Diagnostics& diagnostics_;
  EventDialogs dialogs_;
  SceneSettings& scene_;
  UserSettings user_settings_;
  std::unique_ptr<SoundOutput> sounds_;
  ImageCache images_;
  Screen screen_;
  Overlay overlay_ = overlay::None{};
  ViewState view_;
  float window_width_;
  float window_height_;
  float unit_ = 1;
  Point pointer_{};  // pixels from the window centre
  // The pointer as last reported, pixels from the window's top-left corner; none before the
  // first report.
  std::optional<Point> reported_pointer_;
  // Whether the reader has moved the pointer inside the window since it opened.
  bool pointer_moved_ = false;
  bool auto_mode_ = false;
  bool unsaved_ = false;
  // Invariant: the way back from the screen, block by block: its latest entry is the block
  // shown while reading, and the last block of the dialog left on a choice list or the ending.
  ReadingHistory history_;
  double clock_ = 0;                  // seconds of ticks, for the toolbar flash
  float update_seconds_ = 1.0f / 60;  // the story time of an update, as the last one had it
  // Set by an event, cleared by the update after it: an event may leave work to the next
  // update (the aspect level follows the engine there).
  bool update_owed_ = false;
  std::optional<std::size_t> flash_button_;
  double flash_time_ = 0;
  // The aspect values whose settings are applied at the aspect level; none before the first.
  std::optional<std::vector<AspectValue>> applied_aspects_;
  // The settings file's text as last read or written.
  std::string stored_settings_;
  Notices notices_;
  bool reload_requested_ = false;

  OpenSpeech open_speech_;
  std::unique_ptr<Speech> speech_;  // none until self-voicing is first on, or unavailable
  bool speech_unavailable_ = false;
  // Counts of the screens and the overlays shown: each one shown is a new view to be said.
  std::uint64_t screens_shown_ = 0;
  std::uint64_t overlays_shown_ = 0;
  // What was last said of the view: which view, and its selection.
  std::string spoken_view_;
  std::string spoken_selection_;
  std::vector<std::string> notices_to_say_;
  StyleSettings contrast_style_ = high_contrast_style();
  // The dialog box's band as last drawn above a text scale of 1, where it has grown.
  std::optional<KeptClear> drawn_box_band_;

 private:
  // A picture of the screen without overlays and the screen it shows (as a save records it):
  // one taken of a different screen is of no use to a save.
  struct ScreenPicture {
    PlayerStateRecord screen;
    std::optional<Picture> picture;  // none: the canvas could not take one
  };

  void hover();
  void hover_screen(const std::optional<Point>& p);
  // What self-voicing says of the screen with no overlay open, and which view it is.
  SpokenList spoken_screen() const;
  std::string spoken_view_key() const;
  void draw_toolbar_now(Canvas& canvas);
  // The band of the dialog box as it is drawn now, which the notices keep clear of.
  std::optional<KeptClear> dialog_box_band() const;
  // Takes the pictures the saves need, after the screen is drawn and before the overlays.
  void take_screen_pictures(Canvas& canvas);
  void write_picture(std::size_t slot_index, const Picture& picture);
  // The selected slot's picture for the save and load lists, loaded for this frame.
  std::optional<LoadedImage> listed_slot_picture(Canvas& canvas);

  // Taken under an overlay from which a save can be made, once, and dropped when it closes.
  std::optional<ScreenPicture> screen_picture_;
  // Slots saved before a picture of their screen was at hand, and that screen.
  std::vector<std::pair<std::size_t, PlayerStateRecord>> pictures_owed_;
};

}  // namespace quillon
