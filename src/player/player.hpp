// The player: the one interactive object of a run. It owns the story engine with its dialogs,
// the scene state the dialogs change, the reading position, the menus and overlays, the
// reader's settings and the sound output, and it is driven by the frame loop: window events,
// fixed ticks and redraws. Written once over the StoryEngine contract; each story kind is one
// instantiation.
#pragma once

#include <cmath>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <unordered_set>
#include <utility>
#include <variant>
#include <vector>

#include "audio/interface_sound.hpp"
#include "layout/dialog_layout.hpp"
#include "player/input/bindings.hpp"
#include "player/menu_list.hpp"
#include "player/reading/dialog_progress.hpp"
#include "player/screens/overlay_lists.hpp"
#include "player/state/player_state_record.hpp"
#include "player/state/save_slots.hpp"
#include "player/style/style_settings.hpp"
#include "player/user_settings/user_settings.hpp"
#include "scene/scene_drawing.hpp"
#include "scene/scene_settings.hpp"
#include "shell/frame_client.hpp"
#include "story/multilinear/multilinear_story.hpp"
#include "story/ordered_story.hpp"
#include "story/petri/petri_story.hpp"
#include "story/story_engine.hpp"
#include "util/diagnostics.hpp"

namespace quillon {

// ---------------------------------------------------------------------------------------------
// Screens and overlays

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

namespace overlay {
struct None {
  friend bool operator==(const None&, const None&) = default;
};
struct PauseMenu {
  MenuList menu;
  friend bool operator==(const PauseMenu&, const PauseMenu&) = default;
};
struct SettingsMenu {  // the selection lives in the user settings
  friend bool operator==(const SettingsMenu&, const SettingsMenu&) = default;
};
struct Characters {
  std::size_t selected = 0;
  friend bool operator==(const Characters&, const Characters&) = default;
};
struct SaveList {
  std::vector<SlotEntry> slots;
  std::size_t selected = 0;
  friend bool operator==(const SaveList&, const SaveList&) = default;
};
struct LoadList {
  std::vector<SlotEntry> slots;
  std::size_t selected = 0;
  friend bool operator==(const LoadList&, const LoadList&) = default;
};
struct Unsaved {
  UnsavedVariant variant = UnsavedVariant::exit;
  std::size_t selected = 0;  // 0 to 2
  friend bool operator==(const Unsaved&, const Unsaved&) = default;
};
}  // namespace overlay

using Overlay =
    std::variant<overlay::None, overlay::PauseMenu, overlay::SettingsMenu, overlay::Characters,
                 overlay::SaveList, overlay::LoadList, overlay::Unsaved>;

// What a menu item asks the player to do once the advance that chose it is over.
enum class MenuAction : std::uint8_t { continue_game, open_load_list, reset, exit };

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
  std::string save_dir;
  std::string image_dir;
  float view_width = 16;
  float view_height = 9;
};

// Opens the sound output when the player is created; null runs the story silently.
using OpenSoundOutput = std::function<std::unique_ptr<SoundOutput>()>;

// The parts of the player that do not depend on the story kind.
class PlayerBase : public FrameClient {
 public:
  const Screen& screen() const { return screen_; }
  const Overlay& current_overlay() const { return overlay_; }
  const SceneSettings& scene() const { return scene_; }
  const UserSettings& user_settings() const { return user_settings_; }
  const ViewState& view() const { return view_; }
  bool auto_mode() const { return auto_mode_; }
  bool unsaved() const { return unsaved_; }
  bool controls_shown() const { return user_settings_.show_controls(); }
  float unit() const { return unit_; }

 protected:
  PlayerBase(PlayerSetup setup, Diagnostics& diagnostics);

  void play(InterfaceSound sound) {
    if (sounds_) sounds_->play(sound);
  }
  bool unit_valid() const { return unit_ > 0 && std::isfinite(unit_); }
  // The pointer in view units; none while the window has no size.
  std::optional<Point> pointer_in_view() const;
  std::string slot_file(std::size_t index) const {
    return slot_path(setup_.save_dir, SaveSlot::at(index));
  }
  MenuList title_menu_now() const;
  void open_pause_menu();
  void open_load_list();
  void open_save_list();
  void hover();
  void hover_screen(const std::optional<Point>& p);
  void resize(int width, int height);
  void draw_overlay(Canvas& canvas);
  void draw_toolbar_now(Canvas& canvas);
  float user_speed(UserSettingKind kind) const { return user_settings_.value(kind); }

  PlayerSetup setup_;
  Diagnostics& diagnostics_;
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
  Point pointer_{};
  bool auto_mode_ = false;
  bool unsaved_ = false;
  double clock_ = 0;  // seconds of ticks, for the toolbar flash
  std::optional<std::size_t> flash_button_;
  double flash_time_ = 0;
  // The aspect values whose settings are applied at the aspect level; none before the first.
  std::optional<std::vector<AspectValue>> applied_aspects_;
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
  void draw(Canvas& canvas) override;

  const E& engine() const { return engine_; }
  const EventDialogs& dialogs() const { return dialogs_; }

  // The operations behind the bindings, public so that tests can call them directly.
  std::optional<MenuAction> advance(Direction direction, bool skip);
  void run_action(MenuAction action);
  void save_to(std::size_t slot_index);
  void load_from(std::size_t slot_index);
  void reset_story();

 private:
  static constexpr EventWidth kEventWidth =
      std::is_same_v<E, PetriNetStory> ? EventWidth::four_bytes : EventWidth::eight_bytes;

  const DialogScript& dialog(EventId event) const { return dialogs_.at(event); }
  std::vector<EventId> candidates(Direction direction) const;
  screen::Choosing choice_list(Direction direction, const std::vector<EventId>& events) const;
  bool next_dialog();
  bool previous_dialog();
  void enter_chosen();
  void choose(Direction direction, bool skip);
  void skip_forward();
  void skip_backward();
  void end_program();
  void request_exit();
  void update_aspects();
  std::string_view speaker() const;
  PlayerStateRecord record() const;
  void rebuild(const PlayerStateRecord& record);
  void command(Command command, const Modifiers& modifiers);
  void story_command(Command command, const Modifiers& modifiers);
  void activate_pause_item();
  void activate_unsaved_button();
  void click(MouseButton button, const Modifiers& modifiers);
  void toolbar_action(std::size_t button);

  E engine_;
  EventDialogs dialogs_;
  std::string initial_record_;
  LoopControl* loop_ = nullptr;  // during handle_event
  bool ended_ = false;
};

extern template class Player<OrderedStory>;
extern template class Player<PetriNetStory>;
extern template class Player<MultilinearStory>;

}  // namespace quillon
