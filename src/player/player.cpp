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

}  // namespace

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
  // Wrapped choice texts need the canvas's fonts to size their boxes; hit tests use them too.
  if (auto* choosing = std::get_if<screen::Choosing>(&screen_)) {
    fit_choice_entries(canvas, choosing->entries, dialogs_, unit_);
  }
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

}  // namespace quillon

#include "player/player_input_impl.hpp"  // the input members, instantiated below

namespace quillon {

template class Player<OrderedStory>;
template class Player<PetriNetStory>;
template class Player<MultilinearStory>;

}  // namespace quillon
