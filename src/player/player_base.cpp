#include "player/player_base.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string_view>

#include "layout/layout_drawing.hpp"
#include "player/screens/menu_boxes.hpp"
#include "player/screens/screen_drawing.hpp"
#include "player/screens/toolbar.hpp"

namespace quillon {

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
  screen_ = screen::Title{title_menu_now()};
}

PlayerBase::~PlayerBase() = default;

std::optional<Point> PlayerBase::pointer_in_view() const {
  if (!unit_valid()) return std::nullopt;
  return Point{pointer_.x / unit_, pointer_.y / unit_};
}

std::string_view PlayerBase::speaker() const {
  if (const auto* reading = std::get_if<screen::Reading>(&screen_)) {
    return dialog(reading->event).blocks[reading->block].name;
  }
  if (const auto* selecting = std::get_if<screen::Selecting>(&screen_)) {
    return dialog(selecting->event).blocks.front().name;
  }
  return {};
}

MenuList PlayerBase::title_menu_now() const {
  return title_menu(scene_, any_slot_exists(setup_.save_dir));
}

void PlayerBase::show_dialog(EventId event, DialogEntry entry) {
  screen_ = entry == DialogEntry::at_start ? enter_dialog(event, dialog(event), scene_)
                                           : enter_dialog_at_end(event, dialog(event), scene_);
}

void PlayerBase::show_title() {
  screen_ = screen::Title{title_menu_now()};
}

void PlayerBase::show_ending() {
  screen_ = screen::Ending{ending_menu(scene_)};
}

void PlayerBase::show_choices(Direction direction, const std::vector<EventId>& events) {
  screen::Choosing choosing;
  choosing.direction = direction;
  choosing.entries =
      choice_entries(events, dialogs_, scene_,
                     setup_.dialog_layout ? &*setup_.dialog_layout : nullptr, diagnostics_);
  if (auto p = pointer_in_view()) choosing.selected = entry_at(choosing.entries, *p);
  screen_ = std::move(choosing);
}

void PlayerBase::show_selecting(const ChoiceEntry& entry) {
  screen_ = screen::Selecting{.event = entry.event,
                              .entry = entry,
                              .counters = choose_dialog(dialog(entry.event), scene_),
                              .progress = 0};
}

void PlayerBase::show_overlay(Overlay shown) {
  overlay_ = std::move(shown);
}

void PlayerBase::open_pause_menu() {
  play(InterfaceSound::pause_noise);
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

void PlayerBase::store_user_settings() {
  save_user_settings(user_settings_, setup_.user_settings_path, diagnostics_);
}

void PlayerBase::navigate_screen(Direction direction) {
  if (auto* reading = std::get_if<screen::Reading>(&screen_)) {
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
  if (overlay_hover(overlay_, p, overlay_context()) == HoverTarget::screen_below) {
    hover_screen(p);
  }
}

std::optional<std::size_t> PlayerBase::toolbar_button_under_pointer() const {
  if (!controls_shown() || !unit_valid()) return std::nullopt;
  return toolbar_button_at(toolbar_geometry(unit_, setup_.view_height), pointer_);
}

void PlayerBase::flash_toolbar_button(std::size_t button) {
  flash_button_ = button;
  flash_time_ = clock_;
}

OverlayContext PlayerBase::overlay_context() {
  return {.scene = scene_,
          .style = setup_.style,
          .unit = unit_,
          .user_settings = user_settings_,
          .characters = setup_.characters,
          .descriptions = setup_.descriptions};
}

void PlayerBase::enter_chosen() {
  auto& selecting = std::get<screen::Selecting>(screen_);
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
          return ReadingRecord{.event = shown.event, .block = 0};
        } else {
          return ReadingRecord{.event = shown.event, .block = shown.block};
        }
      },
      screen_);
}

void PlayerBase::rebuild_reading(const ReadingRecord& record) {
  const auto found = dialogs_.find(record.event);
  // A save file is outside input: an event without a dialog to show is refused like a tag
  // that names no screen.
  if (found == dialogs_.end() || found->second.blocks.empty()) {
    diagnostics_.report("Failed to read state: {}", kInvalidStateText);
    return;
  }
  const DialogScript& script = found->second;
  const std::size_t block =
      static_cast<std::size_t>(std::min<std::uint64_t>(record.block, script.blocks.size() - 1));
  screen::Reading shown;
  shown.event = record.event;
  shown.block = block;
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
  update_seconds_ = dt;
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
    reveal_block(*reading, dialog(reading->event), scene_, times, dt,
                 [this] { play(InterfaceSound::line); });
    return Tick::done;
  }
  if (!auto_mode_) return Tick::done;
  const float auto_time = paced_time(scene_.timing(Timing::auto_next, talking),
                                     user_speed(UserSettingKind::auto_speed));
  reading->timer += dt;
  if (reading->timer < auto_time) return Tick::done;
  reading->timer -= auto_time;
  return Tick::auto_advance;
}

namespace {

// The earliest of the story times after which something may change.
class NextChange {
 public:
  void now() { seconds_ = 0; }
  void after(double seconds) { seconds_ = std::min(seconds_, std::max(seconds, 0.0)); }
  std::chrono::nanoseconds due() const {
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
  if (std::holds_alternative<overlay::None>(overlay_)) next.after(screen_change_after());
  return next.due();
}

double PlayerBase::screen_change_after() const {
  constexpr double kNever = std::numeric_limits<double>::infinity();
  const std::string_view talking = speaker();
  // The view glides towards its settings until a step no longer moves it.
  ViewState moved = view_;
  update_view(moved, scene_, talking, update_seconds_);
  if (!(moved == view_)) return 0;
  if (std::holds_alternative<screen::Selecting>(screen_)) return 0;
  const auto* reading = std::get_if<screen::Reading>(&screen_);
  if (!reading || reading->box_hidden) return kNever;
  if (reading->reveal.revealing) {
    const DialogBlock& block = dialog(reading->event).blocks[reading->block];
    if (reading->reveal.line >= block.lines.size() ||
        reading->reveal.shown >= block.lines[reading->reveal.line].text.size()) {
      return 0;  // the line completes
    }
    const float letter = paced_time(scene_.timing(Timing::letter, talking),
                                    user_speed(UserSettingKind::letter_speed));
    // A letter time that is not a positive number shows all at once or stops the reveal.
    if (letter == 0) return 0;
    if (!(letter > 0) || std::isinf(letter)) return kNever;
    return static_cast<double>(letter) - reading->timer;
  }
  if (!auto_mode_) return kNever;
  const float auto_time = paced_time(scene_.timing(Timing::auto_next, talking),
                                     user_speed(UserSettingKind::auto_speed));
  return static_cast<double>(auto_time) - reading->timer;
}

// ---------------------------------------------------------------------------------------------
// Drawing

void PlayerBase::draw_toolbar_now(Canvas& canvas) {
  const ToolbarGeometry geometry = toolbar_geometry(unit_, setup_.view_height);
  ToolbarLook look;
  look.hovered = toolbar_button_at(geometry, pointer_);
  look.auto_mode = auto_mode_;
  if (flash_button_ && clock_ - flash_time_ < kToolbarFlashSeconds) {
    look.flash_button = flash_button_;
    look.flash_age = static_cast<float>(clock_ - flash_time_);
  }
  draw_toolbar(canvas, geometry, look, setup_.style);
}

void PlayerBase::draw(Canvas& canvas) {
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
  draw_overlay(overlay_, canvas, overlay_context());
}

}  // namespace quillon
