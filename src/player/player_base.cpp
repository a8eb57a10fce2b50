/*
 * Holds the player's state as one current screen with an overlay over it, and moves both on from
 * input and frame time. The show methods replace the screen or overlay and raise counters that
 * mark a new view, while navigation and the pointer change the selection inside it. In a frame,
 * tick_screen advances the view, a running choice and the text reveal, and tells its caller when
 * auto mode wants the next block. next_update_due works out from the same state how long the loop
 * may wait, so a change to one has to be matched in the other. Pointer positions can be used once
 * resize has given a valid unit_.
 */
#include "player/player_base.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string_view>
#include <type_traits>

#include "layout/layout_drawing.hpp"
#include "player/screens/menu_boxes.hpp"
#include "player/screens/toolbar.hpp"
#include "player/state/history_file.hpp"
#include "player/state/save_picture.hpp"

namespace quillon {

// The title screen starts as an empty placeholder, since its menu depends on the settings and the
// reader's look, which the body sets up first.
PlayerBase::PlayerBase(EventDialogs&& dialogs, PlayerSetup&& setup, Diagnostics& diagnostics)
    : setup_(std::move(setup)),
      diagnostics_(diagnostics),
      dialogs_(std::move(dialogs)),
      scene_(setup_.scene),
      user_settings_(std::move(setup_.user_rows)),  // the rows live in the settings from here
      images_(setup_.image_dir),
      screen_(screen::Title{}),
      window_width_(setup_.view_width),
      window_height_(setup_.view_height) {
  load_user_settings(user_settings_, setup_.user_settings_path);
  // Taken after loading, so that store_user_settings_if_changed writes nothing until a value
  // differs from what was loaded.
  stored_settings_ = user_settings_.file_text();
  apply_reader_look();
  screen_ = screen::Title{title_menu_now()};
}

PlayerBase::~PlayerBase() = default;

// Turns pixels from the window's middle into view units: with 100 pixels to the unit, a pointer
// 250 pixels to the right is at 2.5. Empty before the first report or without a valid unit.
std::optional<Point> PlayerBase::pointer_in_view() const {
  if (!unit_valid() || !reported_pointer_) return std::nullopt;
  return Point{pointer_.x / unit_, pointer_.y / unit_};
}

// Gives the name as the script has it, not the scene's shown name, because timings and colours are
// looked up by it. Screens without dialog give an empty name.
std::string_view PlayerBase::speaker() const {
  if (const auto* reading = std::get_if<screen::Reading>(&screen_)) {
    return dialog(reading->event).blocks[reading->block].name;
  }
  if (const auto* selecting = std::get_if<screen::Selecting>(&screen_)) {
    return dialog(selecting->event).blocks.front().name;
  }
  return {};
}

// Looks for save slots anew each time, so a title menu built after a save takes it into account.
MenuList PlayerBase::title_menu_now() const {
  return in_view(title_menu(scene_, any_slot_exists(setup_.save_dir)), true);
}

void PlayerBase::show_dialog(EventId event, DialogEntry entry) {
  // A raised counter gives the screen a new speech key, even when the same event is shown again.
  ++screens_shown_;
  const DialogScript& script = dialog(event);
  if (entry == DialogEntry::at_start) {
    screen_ = enter_dialog(event, script, scene_);
    // Reading forward adds the first block to the history. Arriving from behind lands at the last
    // block, so the history is given the script's length instead.
    history_.push({event, 0});
  } else {
    screen_ = enter_dialog_at_end(event, script, scene_);
    history_.arrive_at_end(event, script.blocks.size());
  }
}

void PlayerBase::show_title() {
  ++screens_shown_;
  screen_ = screen::Title{title_menu_now()};
  // The title begins a new story, so the past one's history goes. show_ending leaves it in place.
  history_.clear();
}

void PlayerBase::show_ending() {
  ++screens_shown_;
  screen_ = screen::Ending{in_view(ending_menu(scene_), true)};
}

void PlayerBase::show_choices(Direction direction, const std::vector<EventId>& events) {
  ++screens_shown_;
  screen::Choosing choosing;
  choosing.direction = direction;
  choosing.entries =
      choice_entries(events, dialogs_, scene_,
                     setup_.dialog_layout ? &*setup_.dialog_layout : nullptr, diagnostics_);
  // A pointer resting where the window appeared has chosen nothing.
  if (auto p = pointer_in_view(); p && pointer_moved_) {
    // The selection may still be empty here, when the pointer is beside all the entries.
    choosing.selected = entry_at(choosing.entries, *p);
  }
  screen_ = std::move(choosing);
}

void PlayerBase::show_selecting(const ChoiceEntry& entry) {
  ++screens_shown_;
  // The counters from choosing the dialog wait in this screen until enter_chosen hands them on to
  // the reading screen. Progress runs from 0 to 1 in tick_screen.
  screen_ = screen::Selecting{.event = entry.event,
                              .entry = entry,
                              .counters = choose_dialog(dialog(entry.event), scene_),
                              .progress = 0};
  history_.push({entry.event, 0});
}

void PlayerBase::show_history(std::size_t first_open) {
  // The speaker's tag in the dialog box's colours: a layout's first name element's, or the
  // dialog colours' without one.
  const LayoutElement* tag = nullptr;
  if (setup_.dialog_layout) {
    const auto& elements = setup_.dialog_layout->elements;
    const auto found = std::find_if(elements.begin(), elements.end(), [](const auto& element) {
      return element.content == LayoutContent::name;
    });
    if (found != elements.end()) tag = &*found;
  }
  std::vector<overlay::HistoryRow> rows;
  rows.reserve(history_.size());
  for (const HistoryEntry& entry : history_.entries()) {
    const DialogBlock& block = dialog(entry.event).blocks[entry.block];
    // Before the row is added, rows.size() is its own index: with first_open 3 and five rows, the
    // last two are open.
    overlay::HistoryRow row{.block = block,
                            .name = std::string(scene_.shown_name(block.name)),
                            .name_text = {},
                            .name_fill = {},
                            .open = rows.size() >= first_open};
    if (!row.name.empty() && tag) {
      // Colours are looked up by the script's name, while the row displays the shown name. A row
      // without a name keeps its colours unset.
      row.name_text = resolve_color(scene_, tag->stroke, block.name, "", diagnostics_);
      row.name_fill = resolve_color(scene_, tag->fill, block.name, "", diagnostics_);
    } else if (!row.name.empty()) {
      const ColorSet colors = scene_.color_set(ColorArea::dialog, ColorState::normal, block.name);
      row.name_text = colors.name_line;
      row.name_fill = colors.name_fill;
    }
    rows.push_back(std::move(row));
  }
  overlay_ = history_overlay(std::move(rows));
}

void PlayerBase::show_overlay(Overlay shown) {
  ++overlays_shown_;
  // Leaving the settings menu is the moment its changes are written. Replacing one settings menu
  // by another writes nothing, so stepping through values does not touch the file each time.
  if (std::holds_alternative<overlay::SettingsMenu>(overlay_) &&
      !std::holds_alternative<overlay::SettingsMenu>(shown)) {
    store_user_settings_if_changed();
  }
  overlay_ = std::move(shown);
  // The story may move on once the overlay is gone: a picture taken under it goes with it.
  if (std::holds_alternative<overlay::None>(overlay_)) screen_picture_.reset();
}

void PlayerBase::open_pause_menu() {
  play(InterfaceSound::pause_noise);
  show_overlay(overlay::PauseMenu{in_view(
      pause_menu(scene_, !setup_.descriptions.empty(), !user_settings_.rows().empty()), false)});
}

void PlayerBase::open_load_list(std::optional<std::size_t> selected) {
  overlay::LoadList list{.slots = slot_list(setup_.save_dir)};
  // Without a wish from the caller, the selection starts at the first slot that holds a save; the
  // save list starts at slot 0 instead.
  list.selected = selected.value_or(first_existing_slot(list.slots));
  show_overlay(std::move(list));
}

void PlayerBase::open_save_list(std::optional<std::size_t> selected) {
  show_overlay(
      overlay::SaveList{.slots = slot_list(setup_.save_dir), .selected = selected.value_or(0)});
}

// The index has to be one of the list's slots; it is not checked.
bool PlayerBase::slot_holds_save(std::size_t slot_index) const {
  // The list's entries were read when it opened; the file system is asked again now.
  return slot_list(setup_.save_dir)[slot_index].modified.has_value();
}

// The title screen has no story running, so nothing can be lost from there.
bool PlayerBase::load_would_lose_progress() const {
  return unsaved_ && !std::holds_alternative<screen::Title>(screen_);
}

void PlayerBase::notify(std::string text) {
  // The copy for speech has to be made first, because the next line moves the text away.
  if (user_settings_.self_voicing()) notices_to_say_.push_back(text);
  notices_.post(std::move(text), clock_);
}

void PlayerBase::notify_each(const KeptLines& kept) {
  for (const std::string& line : kept.lines) notify(line);
}

void PlayerBase::advance_clock(float dt) {
  // Notices and the toolbar flash are timed by this clock, so they age just as fast as it is
  // advanced.
  clock_ += dt;
  notices_.expire(clock_);
}

void PlayerBase::store_user_settings() {
  // A write that failed has said so once; it is not tried again for the same values.
  stored_settings_ = user_settings_.file_text();
  save_user_settings(user_settings_, setup_.user_settings_path, diagnostics_);
}

void PlayerBase::store_user_settings_if_changed() {
  // Compares the text that would be written, so a value changed and then set back causes no write.
  if (user_settings_.file_text() != stored_settings_) store_user_settings();
}

void PlayerBase::apply_volume() {
  if (sounds_) sounds_->set_volume(user_settings_.sound_gain());
}

void PlayerBase::toggle_fullscreen(LoopControl& loop) {
  // The window's own state first: full screen may have been left without the player (the
  // window manager's own key, the browser's Escape), or the window may have opened otherwise
  // than the settings file says; the switch then goes the way the reader sees.
  const bool wanted = !loop.fullscreen().value_or(user_settings_.fullscreen());
  // A switch that fails leaves the setting and its file as they were.
  if (!loop.set_fullscreen(wanted)) return;
  user_settings_.set_fullscreen(wanted);
  store_user_settings();
}

void PlayerBase::toggle_mute() {
  user_settings_.set_muted(!user_settings_.muted());
  // The gain is applied before the sound below, so that unmuting is confirmed at the volume now in
  // force.
  apply_volume();
  store_user_settings();
  if (!user_settings_.muted()) play(InterfaceSound::navigate);
}

void PlayerBase::navigate_screen(Direction direction) {
  if (auto* reading = std::get_if<screen::Reading>(&screen_)) {
    // Forward hides the dialog box and backward brings it back. While it is hidden, tick_screen
    // stops the reveal and the auto timer.
    reading->box_hidden = direction == Direction::forward;
  } else if (auto* title = std::get_if<screen::Title>(&screen_)) {
    step_selection(title->menu.selected, title->menu.items.size(), direction);
  } else if (auto* ending = std::get_if<screen::Ending>(&screen_)) {
    step_selection(ending->menu.selected, ending->menu.items.size(), direction);
  } else if (auto* choosing = std::get_if<screen::Choosing>(&screen_)) {
    step_selection(choosing->selected, choosing->entries.size(), direction);
  }
}

void PlayerBase::resize(int width, int height) {
  window_width_ = static_cast<float>(width);
  window_height_ = static_cast<float>(height);
  // The smaller ratio makes the whole view fit. A view of 16 by 9 in a window of 1920 by 1200
  // gives the smaller of 120 and 133.3, so 120 pixels to the unit.
  unit_ = std::min(window_width_ / setup_.view_width, window_height_ / setup_.view_height);
  // pointer_ is measured from the window's middle, which a new size moves, so it is worked out
  // again from the position last reported.
  if (reported_pointer_) {
    pointer_ = {reported_pointer_->x - window_width_ / 2,
                reported_pointer_->y - window_height_ / 2};
  }
}

void PlayerBase::take_window_from(const PlayerBase& before) {
  // The pointer is taken over before resize, which derives pointer_ from it.
  reported_pointer_ = before.reported_pointer_;
  pointer_moved_ = before.pointer_moved_;
  resize(static_cast<int>(before.window_width_), static_cast<int>(before.window_height_));
}

void PlayerBase::pointer_reported(float x, float y) {
  const Point at{x, y};
  // The first report just says where the pointer rests, and a repeated position is no movement.
  // Neither calls hover, so a selection made by keyboard stays.
  const bool moved = reported_pointer_ && *reported_pointer_ != at;
  reported_pointer_ = at;
  pointer_ = {x - window_width_ / 2, y - window_height_ / 2};
  if (!moved) return;
  pointer_moved_ = true;
  hover();
}

// Selects what lies under the pointer but, unlike hover_screen, keeps the present selection when
// it hits nothing.
void PlayerBase::select_under_pointer() {
  const std::optional<Point> p = pointer_in_view();
  if (!p) return;
  const auto select = [](std::optional<std::size_t>& selected, std::optional<std::size_t> hit) {
    if (hit) selected = hit;
  };
  if (auto* title = std::get_if<screen::Title>(&screen_)) {
    select(title->menu.selected, item_at(title->menu, *p));
  } else if (auto* ending = std::get_if<screen::Ending>(&screen_)) {
    select(ending->menu.selected, item_at(ending->menu, *p));
  } else if (auto* choosing = std::get_if<screen::Choosing>(&screen_)) {
    select(choosing->selected, entry_at(choosing->entries, *p));
  }
}

// The selection follows the pointer exactly: off the items, or without a position, it is cleared.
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
  // The overlay is asked first, and the screen reacts only if the overlay passes the pointer on.
  if (overlay_hover(overlay_, p, overlay_context()) == HoverTarget::screen_below) {
    hover_screen(p);
  }
}

std::optional<std::size_t> PlayerBase::toolbar_button_under_pointer() const {
  if (!controls_shown() || !unit_valid() || !reported_pointer_) return std::nullopt;
  // Works in pixels from the window's middle, as the geometry is built with unit_; pointer_ is
  // therefore used undivided.
  return toolbar_button_at(toolbar_geometry(unit_, setup_.view_height, toolbar_scale()), pointer_);
}

void PlayerBase::flash_toolbar_button(std::size_t button) {
  flash_button_ = button;
  flash_time_ = clock_;
}

OverlayContext PlayerBase::overlay_context() {
  return {.scene = scene_,
          .style = shown_style(),
          .unit = unit_,
          .user_settings = user_settings_,
          .characters = setup_.characters,
          .descriptions = setup_.descriptions};
}

void PlayerBase::enter_chosen() {
  auto& selecting = std::get<screen::Selecting>(screen_);
  // The event and the counters are taken out first, because assigning screen_ destroys the
  // Selecting screen that selecting refers to. std::get throws if another screen is shown.
  const EventId event = selecting.event;
  ChangeCounters counters = std::move(selecting.counters);
  screen_ = enter_chosen_dialog(event, dialog(event), std::move(counters), scene_);
}

PlayerStateRecord PlayerBase::record() const {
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
          // A choice still in progress is recorded as its dialog's first block, so no record of a
          // half-finished selection is needed.
          return ReadingRecord{.event = shown.event, .block = 0};
        } else {
          return ReadingRecord{.event = shown.event, .block = shown.block};
        }
      },
      screen_);
}

void PlayerBase::store_history(std::size_t slot_index) {
  write_history_file(history_path(setup_.save_dir, SaveSlot::at(slot_index)), history_,
                     diagnostics_);
}

void PlayerBase::restore_history(std::size_t slot_index) {
  history_.assign(read_history_file(history_path(setup_.save_dir, SaveSlot::at(slot_index)),
                                    dialogs_, diagnostics_));
}

// The history's latest entry has to be the block on show. One that ends elsewhere is reported and
// emptied; other screens and an empty history have nothing to compare.
void PlayerBase::drop_history_leading_elsewhere() {
  const auto* reading = std::get_if<screen::Reading>(&screen_);
  if (!reading || history_.empty()) return;
  if (history_.latest() == HistoryEntry{reading->event, reading->block}) return;
  diagnostics_.report("Failed to read history: {}", kInvalidHistoryText);
  history_.clear();
}

void PlayerBase::rebuild_reading(const ReadingRecord& record, Diagnostics& diagnostics) {
  ++screens_shown_;
  const auto found = dialogs_.find(record.event);
  // A save file is outside input: an event without a dialog to show is refused like a tag
  // that names no screen.
  if (found == dialogs_.end() || found->second.blocks.empty()) {
    diagnostics.report("Failed to read state: {}", kInvalidStateText);
    return;
  }
  const DialogScript& script = found->second;
  // A block number past the end becomes the last block: 9 in a script of four gives 3. The
  // comparison is made in 64 bits before the cast, so a huge number is not cut to a small one, and
  // the check above keeps size() - 1 from wrapping.
  const std::size_t block =
      static_cast<std::size_t>(std::min<std::uint64_t>(record.block, script.blocks.size() - 1));
  screen::Reading shown;
  shown.event = record.event;
  shown.block = block;
  // Brings the scene to its state at this block and fills the new screen's counters.
  apply_dialog_up_to(script, block, shown.counters, scene_);
  screen_ = std::move(shown);
}

void PlayerBase::report_reset_failure(const RecordError& error) {
  if (const auto* read = std::get_if<ReadError>(&error)) {
    diagnostics_.report("Failed to read initial data: {}", read->message());
  } else {
    diagnostics_.line("Failed to reset simulation");
  }
}

// ---------------------------------------------------------------------------------------------
// The frame update

PlayerBase::Tick PlayerBase::tick_screen(float dt) {
  // Kept for screen_change_after, which tries one more view step of the same length.
  update_seconds_ = dt;
  const std::string_view talking = speaker();
  update_view(view_, scene_, talking, dt);
  if (auto* selecting = std::get_if<screen::Selecting>(&screen_)) {
    const float select_time = paced_time(scene_.timing(Timing::select, talking),
                                         user_speed(UserSettingKind::select_speed));
    // With a time of 0.5 and steps of 0.125, progress grows by 0.25 and is full after four
    // updates. A time that is not positive completes the choice at once instead of dividing by it.
    selecting->progress = select_time > 0 ? selecting->progress + dt / select_time : 1.0f;
    if (selecting->progress >= 1) {
      selecting->progress = 1;
      // This replaces the screen, so selecting must not be used after it.
      enter_chosen();
    }
    return Tick::done;
  }
  auto* reading = std::get_if<screen::Reading>(&screen_);
  if (!reading || reading->box_hidden) return Tick::done;
  if (reading->reveal.revealing) {
    const RevealTimes times{
        .letter = paced_time(scene_.timing(Timing::letter, talking),
                             user_speed(UserSettingKind::letter_speed)),
        .line = paced_time(scene_.timing(Timing::line, talking),
                           user_speed(UserSettingKind::line_speed)),
    };
    // Returning after the reveal means that the auto time starts counting with a later update, not
    // within this one.
    reveal_block(*reading, dialog(reading->event), scene_, times, dt,
                 [this] { play(InterfaceSound::line); });
    return Tick::done;
  }
  if (!auto_mode_) return Tick::done;
  const float auto_time = paced_time(scene_.timing(Timing::auto_next, talking),
                                     user_speed(UserSettingKind::auto_speed));
  reading->timer += dt;
  // Self-voicing: the block is heard to its end before the story moves on, a moment after it
  // (or after the auto time, when that is shorter), so that blocks do not run into each other.
  if (voice_busy()) {
    // With an auto time of 2 and a pause of 0.5, the timer is held at 1.5 or less while the voice
    // speaks, which leaves at least 0.5 to wait afterwards.
    reading->timer = std::min(reading->timer, std::max(0.0f, auto_time - kPauseAfterSpeech));
    return Tick::done;
  }
  if (reading->timer < auto_time) return Tick::done;
  // The overshoot is kept, not set to zero: 2.25 against an auto time of 2 leaves 0.25. Moving to
  // the next block is left to the caller.
  reading->timer -= auto_time;
  return Tick::auto_advance;
}

namespace {

// The earliest of the story times after which something may change.
class NextChange {
 public:
  void now() { seconds_ = 0; }
  // A time already past counts as now, and an earlier one found before is kept, so the order of
  // calls does not matter.
  void after(double seconds) { seconds_ = std::min(seconds_, std::max(seconds, 0.0)); }
  std::chrono::nanoseconds due() const {
    // Infinity means that nothing is due and cannot be cast to an integer. Other times are capped
    // at a million seconds, which is 1e15 nanoseconds and fits in 64 bits.
    if (std::isinf(seconds_)) return kNoUpdateDue;
    // Far enough for the loop, which never sleeps long at a time while a timer runs.
    return std::chrono::nanoseconds(static_cast<std::int64_t>(std::min(seconds_, 1e6) * 1e9));
  }

 private:
  double seconds_ = std::numeric_limits<double>::infinity();
};

}  // namespace

std::chrono::nanoseconds PlayerBase::next_update_due() const {
  NextChange next;
  if (update_owed_) next.now();
  // The flash of a clicked toolbar button fades, under an overlay too.
  if (flash_button_ && clock_ - flash_time_ < kToolbarFlashSeconds) next.now();
  // Speech is made and handed to the output a little at a time, with every update.
  if (speech_ && speech_->speaking()) next.now();
  // A notice stands still until its fade begins, then fades with every update until it goes.
  for (const Notice& notice : notices_.shown()) {
    // With 4 seconds on show, 1 of them fading, a notice posted at 10 is due in 1 second when the
    // clock stands at 12. During the fade the result is negative and so counts as now.
    next.after(kNoticeSeconds - kNoticeFadeSeconds - (clock_ - notice.posted));
  }
  // Under an overlay the screen's own changes ask for no update.
  if (std::holds_alternative<overlay::None>(overlay_)) next.after(screen_change_after());
  return next.due();
}

// Follows the branches of tick_screen without changing anything. Zero or less means the next
// update, infinity that the screen stands still until some input comes.
double PlayerBase::screen_change_after() const {
  constexpr double kNever = std::numeric_limits<double>::infinity();
  const std::string_view talking = speaker();
  // The view glides towards its settings until a step no longer moves it.
  ViewState moved = view_;
  // The step is tried on a copy, so asking does not move the view.
  update_view(moved, scene_, talking, update_seconds_);
  if (!(moved == view_)) return 0;
  if (std::holds_alternative<screen::Selecting>(screen_)) return 0;
  const auto* reading = std::get_if<screen::Reading>(&screen_);
  if (!reading || reading->box_hidden) return kNever;
  if (reading->reveal.revealing) {
    const DialogBlock& block = dialog(reading->event).blocks[reading->block];
    // The line index is tested first, since past the last line there is no text to measure.
    if (reading->reveal.line >= block.lines.size() ||
        reading->reveal.shown >= block.lines[reading->reveal.line].text.size()) {
      return 0;  // the line completes
    }
    const float letter = paced_time(scene_.timing(Timing::letter, talking),
                                    user_speed(UserSettingKind::letter_speed));
    // A letter time that is not a positive number shows all at once or stops the reveal.
    if (letter == 0) return 0;
    if (!(letter > 0) || std::isinf(letter)) return kNever;
    // The timer holds the time already spent on this letter: 0.05 for a letter with 0.02 gone
    // leaves 0.03.
    return static_cast<double>(letter) - reading->timer;
  }
  if (!auto_mode_) return kNever;
  const float auto_time = paced_time(scene_.timing(Timing::auto_next, talking),
                                     user_speed(UserSettingKind::auto_speed));
  // While the voice speaks this may be too early or too late, but next_update_due then asks for an
  // update at once anyway.
  return static_cast<double>(auto_time) - reading->timer;
}

}  // namespace quillon
