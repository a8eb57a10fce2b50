#include "player/player.hpp"

#include <algorithm>
#include <cassert>
#include <string_view>

#include "layout/layout_drawing.hpp"
#include "player/screens/menu_boxes.hpp"
#include "player/screens/screen_drawing.hpp"
#include "player/screens/toolbar.hpp"
#include "player/state/save_file.hpp"

namespace quillon {
namespace {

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

bool contains_event(const std::vector<EventId>& events, EventId event) {
  return std::find(events.begin(), events.end(), event) != events.end();
}

void step_selection(std::optional<std::size_t>& selected, std::size_t count, bool forward) {
  if (count == 0) return;
  if (!selected) {
    selected = 0;
    return;
  }
  selected = forward ? (*selected + 1) % count : (*selected + count - 1) % count;
}

constexpr float kFlashSeconds = 0.3f;

InputLayer layer_of(const Overlay& layer) {
  constexpr InputLayer kLayers[] = {
      InputLayer::story,          InputLayer::pause_menu, InputLayer::settings_menu,
      InputLayer::characters,     InputLayer::save_list,  InputLayer::load_list,
      InputLayer::unsaved_dialog,
  };
  static_assert(std::size(kLayers) == std::variant_size_v<Overlay>);
  return kLayers[layer.index()];
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// PlayerBase

PlayerBase::PlayerBase(PlayerSetup setup, Diagnostics& diagnostics)
    : setup_(std::move(setup)),
      diagnostics_(diagnostics),
      scene_(setup_.scene),
      user_settings_(setup_.user_rows),
      images_(setup_.image_dir),
      screen_(screen::Title{}),
      window_width_(setup_.view_width),
      window_height_(setup_.view_height) {
  load_user_settings(user_settings_, setup_.user_settings_path);
  screen_ = screen::Title{title_menu_now()};
}

std::optional<Point> PlayerBase::pointer_in_view() const {
  if (!unit_valid()) return std::nullopt;
  return Point{pointer_.x / unit_, pointer_.y / unit_};
}

MenuList PlayerBase::title_menu_now() const {
  return title_menu(scene_, any_slot_exists(setup_.save_dir));
}

void PlayerBase::open_pause_menu() {
  overlay_ = overlay::PauseMenu{
      pause_menu(scene_, !setup_.descriptions.empty(), !user_settings_.rows().empty())};
}

void PlayerBase::open_load_list() {
  overlay::LoadList list{.slots = slot_list(setup_.save_dir)};
  list.selected = first_existing_slot(list.slots);
  overlay_ = std::move(list);
}

void PlayerBase::open_save_list() {
  overlay_ = overlay::SaveList{.slots = slot_list(setup_.save_dir), .selected = 0};
}

void PlayerBase::resize(int width, int height) {
  window_width_ = static_cast<float>(width);
  window_height_ = static_cast<float>(height);
  unit_ = std::min(window_width_ / setup_.view_width, window_height_ / setup_.view_height);
}

void PlayerBase::hover_screen(const std::optional<Point>& p) {
  if (auto* title = std::get_if<screen::Title>(&screen_)) {
    title->menu.selected = p ? item_at(title->menu, *p) : std::nullopt;
  } else if (auto* ending = std::get_if<screen::Ending>(&screen_)) {
    ending->menu.selected = p ? item_at(ending->menu, *p) : std::nullopt;
  } else if (auto* choosing = std::get_if<screen::Choosing>(&screen_)) {
    choosing->selected = p ? entry_at(choosing->entries, *p) : std::nullopt;
  }
}

void PlayerBase::hover() {
  const std::optional<Point> p = pointer_in_view();
  const auto row_at = [&](std::size_t count) -> std::optional<std::size_t> {
    if (!p) return std::nullopt;
    const std::vector<LayoutBox> rows = overlay_row_boxes(scene_, count);
    for (std::size_t i = 0; i < rows.size(); ++i) {
      if (hit_test(rows[i], *p)) return i;
    }
    return std::nullopt;
  };
  std::visit(
      [&](auto& layer) {
        using L = std::decay_t<decltype(layer)>;
        if constexpr (std::is_same_v<L, overlay::None> ||
                      std::is_same_v<L, overlay::SettingsMenu> ||
                      std::is_same_v<L, overlay::Characters>) {
          hover_screen(p);
        } else if constexpr (std::is_same_v<L, overlay::PauseMenu>) {
          layer.menu.selected = p ? item_at(layer.menu, *p) : std::nullopt;
        } else if constexpr (std::is_same_v<L, overlay::SaveList> ||
                             std::is_same_v<L, overlay::LoadList>) {
          if (auto row = row_at(layer.slots.size())) layer.selected = *row;
        } else if constexpr (std::is_same_v<L, overlay::Unsaved>) {
          if (auto row = row_at(3)) layer.selected = *row;
        }
      },
      overlay_);
}

void PlayerBase::draw_toolbar_now(Canvas& canvas) {
  const ToolbarGeometry geometry = toolbar_geometry(unit_, setup_.view_height);
  ToolbarLook look;
  look.hovered = toolbar_button_at(geometry, pointer_);
  look.auto_mode = auto_mode_;
  if (flash_button_ && clock_ - flash_time_ < kFlashSeconds) {
    look.flash_button = flash_button_;
    look.flash_age = static_cast<float>(clock_ - flash_time_);
  }
  draw_toolbar(canvas, geometry, look, setup_.style);
}

void PlayerBase::draw_overlay(Canvas& canvas) {
  if (std::holds_alternative<overlay::None>(overlay_)) return;
  draw_backdrop(canvas, setup_.style.get(StyleColor::overlay));
  std::visit(
      [&](const auto& layer) {
        using L = std::decay_t<decltype(layer)>;
        if constexpr (std::is_same_v<L, overlay::PauseMenu>) {
          draw_menu(canvas, layer.menu, scene_, unit_);
        } else if constexpr (std::is_same_v<L, overlay::SettingsMenu>) {
          const auto rows = settings_rows(user_settings_);
          std::optional<std::size_t> selected;
          if (!rows.empty()) selected = user_settings_.selected();
          draw_overlay_list(canvas, "Settings", rows, selected, scene_, unit_);
        } else if constexpr (std::is_same_v<L, overlay::Characters>) {
          const auto rows = character_rows(setup_.characters, scene_);
          std::optional<std::size_t> selected;
          std::string_view description;
          if (layer.selected < setup_.characters.size()) {
            selected = layer.selected;
            const std::string& name = setup_.characters[layer.selected];
            for (const auto& [character, text] : setup_.descriptions) {
              if (character == name) description = text;
            }
          }
          draw_characters_screen(canvas, rows, selected, description, scene_, unit_);
        } else if constexpr (std::is_same_v<L, overlay::SaveList>) {
          draw_overlay_list(canvas, "Save Game", slot_rows(layer.slots, false), layer.selected,
                            scene_, unit_);
        } else if constexpr (std::is_same_v<L, overlay::LoadList>) {
          draw_overlay_list(canvas, "Load Game", slot_rows(layer.slots, true), layer.selected,
                            scene_, unit_);
        } else if constexpr (std::is_same_v<L, overlay::Unsaved>) {
          draw_overlay_list(canvas, "Unsaved Progress", unsaved_rows(layer.variant), layer.selected,
                            scene_, unit_);
        }
      },
      overlay_);
}

// ---------------------------------------------------------------------------------------------
// Player<E>: creation, candidates, the forward and backward steps

template <StoryEngine E>
Player<E>::Player(E engine, EventDialogs dialogs, std::string initial_record, PlayerSetup setup,
                  const OpenSoundOutput& open_sounds, Diagnostics& diagnostics)
    : PlayerBase(std::move(setup), diagnostics),
      engine_(std::move(engine)),
      dialogs_(std::move(dialogs)),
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
screen::Choosing Player<E>::choice_list(Direction direction,
                                        const std::vector<EventId>& events) const {
  screen::Choosing choosing;
  choosing.direction = direction;
  choosing.entries =
      choice_entries(events, dialogs_, scene_,
                     setup_.dialog_layout ? &*setup_.dialog_layout : nullptr, diagnostics_);
  if (auto p = pointer_in_view()) choosing.selected = entry_at(choosing.entries, *p);
  return choosing;
}

template <StoryEngine E>
bool Player<E>::next_dialog() {
  const std::vector<EventId> events = candidates(Direction::forward);
  if (events.size() == 1) {
    engine_.call_event(events[0]);
    screen_ = enter_dialog(events[0], dialog(events[0]), scene_);
    return true;
  }
  if (events.empty()) {
    screen_ = screen::Ending{ending_menu(scene_)};
    return false;
  }
  screen_ = choice_list(Direction::forward, events);
  return false;
}

template <StoryEngine E>
bool Player<E>::previous_dialog() {
  if (const auto* reading = std::get_if<screen::Reading>(&screen_)) {
    // After a load whose player record failed, the screen may show a dialog of a state the
    // story has left; its event is then not reverted.
    if (contains_event(engine_.revertable_events(), reading->event)) {
      engine_.revert_event(reading->event);
    }
  }
  const std::vector<EventId> events = candidates(Direction::backward);
  if (events.size() == 1) {
    screen_ = enter_dialog_at_end(events[0], dialog(events[0]), scene_);
    return true;
  }
  if (events.empty()) {
    screen_ = screen::Title{title_menu_now()};
    return false;
  }
  screen_ = choice_list(Direction::backward, events);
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
void Player<E>::enter_chosen() {
  auto& selecting = std::get<screen::Selecting>(screen_);
  const EventId event = selecting.event;
  ChangeCounters counters = std::move(selecting.counters);
  screen_ = enter_chosen_dialog(event, dialog(event), std::move(counters), scene_);
}

template <StoryEngine E>
void Player<E>::choose(Direction direction, bool skip) {
  auto& choosing = std::get<screen::Choosing>(screen_);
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
    if (!contains_event(engine_.callable_events(), entry.event)) return;
    play(InterfaceSound::choose);
    engine_.call_event(entry.event);
    if (skip) {
      skip_forward();
      return;
    }
    screen_ = screen::Selecting{.event = entry.event,
                                .entry = entry,
                                .counters = choose_dialog(dialog(entry.event), scene_),
                                .progress = 0};
    return;
  }
  play(InterfaceSound::return_back);
  screen_ = enter_dialog_at_end(entry.event, dialog(entry.event), scene_);
  if (skip) skip_backward();
}

// ---------------------------------------------------------------------------------------------
// advance and the menu actions

template <StoryEngine E>
std::optional<MenuAction> Player<E>::advance(Direction direction, bool skip) {
  unsaved_ = true;
  const bool forward = direction == Direction::forward;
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
    choose(direction, skip);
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
      request_exit();
      return;
  }
}

template <StoryEngine E>
void Player<E>::request_exit() {
  if (unsaved_) {
    overlay_ = overlay::Unsaved{.variant = UnsavedVariant::exit, .selected = 0};
  } else {
    end_program();
  }
}

template <StoryEngine E>
void Player<E>::end_program() {
  ended_ = true;
  if (loop_) loop_->end_loop();
}

// ---------------------------------------------------------------------------------------------
// Saves, loads and the reset

template <StoryEngine E>
PlayerStateRecord Player<E>::record() const {
  return std::visit(
      [](const auto& shown) -> PlayerStateRecord {
        using S = std::decay_t<decltype(shown)>;
        if constexpr (std::is_same_v<S, screen::Title>) {
          return TitleRecord{};
        } else if constexpr (std::is_same_v<S, screen::Ending>) {
          return EndingRecord{};
        } else if constexpr (std::is_same_v<S, screen::Choosing>) {
          if (shown.direction == Direction::forward) return ForwardChoiceRecord{};
          return BackwardChoiceRecord{};
        } else if constexpr (std::is_same_v<S, screen::Selecting>) {
          return ReadingRecord{.event = shown.event, .block = 0};
        } else {
          return ReadingRecord{.event = shown.event, .block = shown.block};
        }
      },
      screen_);
}

template <StoryEngine E>
void Player<E>::save_to(std::size_t slot_index) {
  if (save_game(slot_file(slot_index), engine_, record(), kEventWidth, diagnostics_)) {
    unsaved_ = false;
  }
}

template <StoryEngine E>
void Player<E>::rebuild(const PlayerStateRecord& record) {
  if (std::holds_alternative<TitleRecord>(record)) {
    screen_ = screen::Title{title_menu_now()};
  } else if (std::holds_alternative<EndingRecord>(record)) {
    screen_ = screen::Ending{ending_menu(scene_)};
  } else if (std::holds_alternative<ForwardChoiceRecord>(record)) {
    next_dialog();
  } else if (std::holds_alternative<BackwardChoiceRecord>(record)) {
    screen_ = screen::Ending{ending_menu(scene_)};
    previous_dialog();
  } else {
    const auto& reading = std::get<ReadingRecord>(record);
    const auto found = dialogs_.find(reading.event);
    // A save file is outside input: an event without a dialog to show is refused like a tag
    // that names no screen.
    if (found == dialogs_.end() || found->second.blocks.empty()) {
      diagnostics_.report("Failed to read state: {}", kInvalidStateText);
      return;
    }
    const DialogScript& script = found->second;
    const std::size_t block =
        static_cast<std::size_t>(std::min<std::uint64_t>(reading.block, script.blocks.size() - 1));
    screen::Reading shown;
    shown.event = reading.event;
    shown.block = block;
    apply_dialog_up_to(script, block, shown.counters, scene_);
    screen_ = std::move(shown);
  }
}

template <StoryEngine E>
void Player<E>::load_from(std::size_t slot_index) {
  auto loaded = load_game(slot_file(slot_index), engine_, kEventWidth, diagnostics_);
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
    if (const auto* read = std::get_if<ReadError>(&restored.error())) {
      diagnostics_.report("Failed to read initial data: {}", read->message());
    } else {
      diagnostics_.line("Failed to reset simulation");
    }
    return;
  }
  engine_ = std::move(*restored);
  scene_.clear(SettingLevel::dialog);
  screen_ = screen::Title{title_menu_now()};
  unsaved_ = false;
}

// ---------------------------------------------------------------------------------------------
// The frame update

template <StoryEngine E>
std::string_view Player<E>::speaker() const {
  if (const auto* reading = std::get_if<screen::Reading>(&screen_)) {
    return dialog(reading->event).blocks[reading->block].name;
  }
  if (const auto* selecting = std::get_if<screen::Selecting>(&screen_)) {
    return dialog(selecting->event).blocks.front().name;
  }
  return {};
}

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
  if (!std::holds_alternative<overlay::None>(overlay_) || ended_) return;
  update_aspects();
  const std::string_view talking = speaker();
  update_view(view_, scene_, talking, dt);
  if (auto* selecting = std::get_if<screen::Selecting>(&screen_)) {
    const float select_time = paced_time(scene_.timing(Timing::select, talking),
                                         user_speed(UserSettingKind::select_speed));
    selecting->progress = select_time > 0 ? selecting->progress + dt / select_time : 1.0f;
    if (selecting->progress >= 1) {
      selecting->progress = 1;
      enter_chosen();
    }
    return;
  }
  auto* reading = std::get_if<screen::Reading>(&screen_);
  if (!reading || reading->box_hidden) return;
  if (reading->reveal.revealing) {
    const RevealTimes times{
        .letter = paced_time(scene_.timing(Timing::letter, talking),
                             user_speed(UserSettingKind::letter_speed)),
        .line = paced_time(scene_.timing(Timing::line, talking),
                           user_speed(UserSettingKind::line_speed)),
    };
    reveal_block(*reading, dialog(reading->event), scene_, times, dt,
                 [this] { play(InterfaceSound::line); });
    return;
  }
  if (!auto_mode_) return;
  const float auto_time = paced_time(scene_.timing(Timing::auto_next, talking),
                                     user_speed(UserSettingKind::auto_speed));
  reading->timer += dt;
  if (reading->timer >= auto_time) {
    reading->timer -= auto_time;
    advance(Direction::forward, false);
  }
}

// ---------------------------------------------------------------------------------------------
// Input

template <StoryEngine E>
void Player<E>::handle_event(const WindowEvent& event, LoopControl& loop,
                             const Modifiers& modifiers) {
  if (ended_) return;
  loop_ = &loop;
  std::visit(
      [&](const auto& happened) {
        using T = std::decay_t<decltype(happened)>;
        if constexpr (std::is_same_v<T, Resized>) {
          resize(happened.width, happened.height);
        } else if constexpr (std::is_same_v<T, CloseRequested>) {
          request_exit();
        } else if constexpr (std::is_same_v<T, KeyInput>) {
          if (auto found = key_command(layer_of(overlay_), happened, modifiers)) {
            command(*found, modifiers);
          }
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
void Player<E>::command(Command command, const Modifiers& modifiers) {
  const auto next = [&](std::size_t& selected, std::size_t count, bool forward) {
    std::optional<std::size_t> moved = selected;
    step_selection(moved, count, forward);
    if (moved) selected = *moved;
  };
  std::visit(
      [&](auto& layer) {
        using L = std::decay_t<decltype(layer)>;
        if constexpr (std::is_same_v<L, overlay::None>) {
          story_command(command, modifiers);
        } else if constexpr (std::is_same_v<L, overlay::PauseMenu>) {
          if (command == Command::next || command == Command::previous) {
            play(InterfaceSound::navigate);
            step_selection(layer.menu.selected, layer.menu.items.size(), command == Command::next);
          } else if (command == Command::forward) {
            activate_pause_item();
          } else if (command == Command::escape) {
            play(InterfaceSound::back);
            overlay_ = overlay::None{};
          }
        } else if constexpr (std::is_same_v<L, overlay::SettingsMenu>) {
          switch (command) {
            case Command::next:
              play(InterfaceSound::navigate);
              user_settings_.select_next();
              break;
            case Command::previous:
              play(InterfaceSound::navigate);
              user_settings_.select_previous();
              break;
            case Command::forward:
              play(InterfaceSound::navigate);
              user_settings_.increase();
              break;
            case Command::backward:
              play(InterfaceSound::navigate);
              user_settings_.decrease();
              break;
            case Command::escape:
              play(InterfaceSound::back);
              save_user_settings(user_settings_, setup_.user_settings_path, diagnostics_);
              play(InterfaceSound::pause_noise);
              open_pause_menu();
              break;
            default:
              break;
          }
        } else if constexpr (std::is_same_v<L, overlay::Characters>) {
          if (command == Command::next || command == Command::previous) {
            if (setup_.characters.empty()) return;
            play(InterfaceSound::navigate);
            next(layer.selected, setup_.characters.size(), command == Command::next);
          } else if (command == Command::escape) {
            play(InterfaceSound::back);
            play(InterfaceSound::pause_noise);
            open_pause_menu();
          }
        } else if constexpr (std::is_same_v<L, overlay::SaveList>) {
          if (command == Command::next || command == Command::previous) {
            play(InterfaceSound::navigate);
            next(layer.selected, layer.slots.size(), command == Command::next);
          } else if (command == Command::activate) {
            const std::size_t slot = layer.selected;
            save_to(slot);
            play(InterfaceSound::save);
            overlay_ = overlay::None{};
          } else if (command == Command::escape) {
            play(InterfaceSound::back);
            play(InterfaceSound::pause_noise);
            open_pause_menu();
          }
        } else if constexpr (std::is_same_v<L, overlay::LoadList>) {
          if (command == Command::next || command == Command::previous) {
            play(InterfaceSound::navigate);
            layer.selected =
                next_existing_slot(layer.slots, layer.selected, command == Command::next ? 1 : -1);
          } else if (command == Command::activate) {
            if (layer.selected >= layer.slots.size() || !layer.slots[layer.selected].modified) {
              return;
            }
            const std::size_t slot = layer.selected;
            overlay_ = overlay::None{};
            load_from(slot);
            play(InterfaceSound::load);
          } else if (command == Command::escape) {
            play(InterfaceSound::back);
            overlay_ = overlay::None{};
          }
        } else if constexpr (std::is_same_v<L, overlay::Unsaved>) {
          if (command == Command::next) {
            layer.selected = (layer.selected + 1) % 3;
          } else if (command == Command::previous) {
            layer.selected = (layer.selected + 2) % 3;
          } else if (command == Command::activate) {
            activate_unsaved_button();
          } else if (command == Command::escape) {
            overlay_ = overlay::None{};
          }
        }
      },
      overlay_);
}

template <StoryEngine E>
void Player<E>::story_command(Command command, const Modifiers& modifiers) {
  switch (command) {
    case Command::toggle_auto:
      auto_mode_ = !auto_mode_;
      return;
    case Command::forward:
    case Command::backward:
      if (auto action =
              advance(command == Command::forward ? Direction::forward : Direction::backward,
                      modifiers.control)) {
        run_action(*action);
      }
      return;
    case Command::next:
    case Command::previous: {
      play(InterfaceSound::navigate);
      const bool down = command == Command::next;
      if (auto* reading = std::get_if<screen::Reading>(&screen_)) {
        reading->box_hidden = down;
      } else if (auto* title = std::get_if<screen::Title>(&screen_)) {
        step_selection(title->menu.selected, title->menu.items.size(), down);
      } else if (auto* ending = std::get_if<screen::Ending>(&screen_)) {
        step_selection(ending->menu.selected, ending->menu.items.size(), down);
      } else if (auto* choosing = std::get_if<screen::Choosing>(&screen_)) {
        step_selection(choosing->selected, choosing->entries.size(), down);
      }
      return;
    }
    case Command::escape:
      play(InterfaceSound::pause_noise);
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
void Player<E>::activate_pause_item() {
  auto& pause = std::get<overlay::PauseMenu>(overlay_);
  if (!pause.menu.selected) return;
  const MenuItemKind kind = pause.menu.items[*pause.menu.selected].kind;
  play(InterfaceSound::confirm);
  switch (kind) {
    case MenuItemKind::resume:
      overlay_ = overlay::None{};
      return;
    case MenuItemKind::characters:
      overlay_ = overlay::Characters{.selected = 0};
      return;
    case MenuItemKind::settings:
      overlay_ = overlay::SettingsMenu{};
      return;
    case MenuItemKind::save_game:
      open_save_list();
      return;
    case MenuItemKind::load_from_pause:
      open_load_list();
      return;
    case MenuItemKind::main_menu:
      if (unsaved_) {
        overlay_ = overlay::Unsaved{.variant = UnsavedVariant::return_to_title, .selected = 0};
      } else {
        reset_story();
        overlay_ = overlay::None{};
      }
      return;
    default:
      if (unsaved_) {
        overlay_ = overlay::Unsaved{.variant = UnsavedVariant::exit, .selected = 0};
      } else {
        end_program();
      }
      return;
  }
}

template <StoryEngine E>
void Player<E>::activate_unsaved_button() {
  const auto unsaved = std::get<overlay::Unsaved>(overlay_);
  if (unsaved.selected == 2) {
    overlay_ = overlay::None{};
    return;
  }
  if (unsaved.selected == 0) {
    save_to(SaveSlot::quick().index());
    play(InterfaceSound::save);
    // A save that failed leaves the question open, so the reader's progress is not thrown
    // away behind an error message they may never see.
    if (unsaved_) return;
  }
  if (unsaved.variant == UnsavedVariant::exit) {
    end_program();
    return;
  }
  reset_story();
  overlay_ = overlay::None{};
}

template <StoryEngine E>
void Player<E>::click(MouseButton button, const Modifiers& modifiers) {
  if (button != MouseButton::left && button != MouseButton::right) return;
  const bool left = button == MouseButton::left;
  std::visit(
      [&](auto& layer) {
        using L = std::decay_t<decltype(layer)>;
        if constexpr (std::is_same_v<L, overlay::None>) {
          if (left && controls_shown() && unit_valid()) {
            const ToolbarGeometry geometry = toolbar_geometry(unit_, setup_.view_height);
            if (auto pressed = toolbar_button_at(geometry, pointer_)) {
              toolbar_action(*pressed);
              return;
            }
          }
          story_command(left ? Command::forward : Command::backward, modifiers);
        } else if constexpr (std::is_same_v<L, overlay::PauseMenu>) {
          if (left) activate_pause_item();
        } else if constexpr (std::is_same_v<L, overlay::SaveList> ||
                             std::is_same_v<L, overlay::LoadList> ||
                             std::is_same_v<L, overlay::Unsaved>) {
          if (left) command(Command::activate, modifiers);
        }
      },
      overlay_);
}

template <StoryEngine E>
void Player<E>::toolbar_action(std::size_t button) {
  flash_button_ = button;
  flash_time_ = clock_;
  const auto advance_and_act = [&](Direction direction, bool skip) {
    if (auto action = advance(direction, skip)) run_action(*action);
  };
  switch (button) {
    case 0:
      advance_and_act(Direction::backward, true);
      return;
    case 1:
      advance_and_act(Direction::backward, false);
      return;
    case 2:
      advance_and_act(Direction::forward, false);
      return;
    case 3:
      advance_and_act(Direction::forward, true);
      return;
    case 4:
      auto_mode_ = !auto_mode_;
      return;
    case 5:
      save_to(SaveSlot::quick().index());
      play(InterfaceSound::save);
      return;
    case 6:
      open_load_list();
      return;
    case 7:
      play(InterfaceSound::pause_noise);
      open_pause_menu();
      return;
    default:
      user_settings_.toggle_show_controls();
      return;
  }
}

// ---------------------------------------------------------------------------------------------
// Drawing

template <StoryEngine E>
void Player<E>::draw(Canvas& canvas) {
  // A window without a size has no unit to place anything with.
  if (!unit_valid()) return;
  const PixelSize size = canvas.size();
  canvas.set_origin({static_cast<float>(size.width) / 2, static_cast<float>(size.height) / 2});
  const std::string_view talking = speaker();
  const ViewGeometry geometry{
      .width = setup_.view_width, .height = setup_.view_height, .unit = unit_};
  draw_scene(canvas, scene_, talking, view_, geometry, images_, diagnostics_);
  const DialogLayout* layout = setup_.dialog_layout ? &*setup_.dialog_layout : nullptr;
  std::visit(
      [&](const auto& shown) {
        using S = std::decay_t<decltype(shown)>;
        if constexpr (std::is_same_v<S, screen::Title>) {
          draw_title_text(canvas, setup_.title, setup_.title_size,
                          setup_.style.get(StyleColor::title_text), scene_, unit_,
                          setup_.view_height);
          draw_menu(canvas, shown.menu, scene_, unit_);
        } else if constexpr (std::is_same_v<S, screen::Ending>) {
          draw_menu(canvas, shown.menu, scene_, unit_);
        } else if constexpr (std::is_same_v<S, screen::Choosing>) {
          draw_choices(canvas, shown.direction, shown.entries, shown.selected, dialogs_, scene_,
                       unit_);
        } else if constexpr (std::is_same_v<S, screen::Selecting>) {
          draw_selecting(canvas, shown.entry, shown.progress, dialog(shown.event), scene_, layout,
                         unit_, diagnostics_);
        } else {
          const DialogBlock& block = dialog(shown.event).blocks[shown.block];
          if (shown.box_hidden || block.lines.empty()) return;
          std::vector<std::string_view> lines;
          lines.reserve(block.lines.size());
          for (const DialogLine& line : block.lines) lines.emplace_back(line.text);
          BoxText text{
              .lines = lines, .reveal = std::nullopt, .name = scene_.shown_name(block.name)};
          if (shown.reveal.revealing) {
            text.reveal = RevealPosition{.line = shown.reveal.line, .shown = shown.reveal.shown};
          }
          if (layout) {
            draw_layout(canvas, *layout, scene_, block.name, unit_, text, diagnostics_);
          } else {
            draw_default_box(canvas, scene_.layout_box(LayoutBoxName::main, block.name),
                             scene_.color_set(ColorArea::dialog, ColorState::normal, block.name),
                             unit_, text);
          }
        }
      },
      screen_);
  if (controls_shown()) draw_toolbar_now(canvas);
  draw_overlay(canvas);
}

template class Player<OrderedStory>;
template class Player<PetriNetStory>;
template class Player<MultilinearStory>;

}  // namespace quillon
