// PlayerBase's ways for readers who cannot see the screen well: self-voicing (what is said
// when), the text scale and high contrast.
#include <fmt/format.h>

#include "player/player_base.hpp"
#include "player/screens/menu_boxes.hpp"
#include "player/screens/toolbar.hpp"
#include "text/formatted_text.hpp"

namespace quillon {
namespace {

// Pieces of an utterance go one per line: each is said as a sentence of its own.
void append_line(std::string& said, std::string_view piece) {
  // An empty piece adds no line, so a block without a name begins with its text. "Ann" and then
  // "Hello" become "Ann", a line break and "Hello".
  if (piece.empty()) return;
  if (!said.empty()) said += '\n';
  said += piece;
}

// The speaker's shown name, then the block's lines from `first_line` on, without markup.
std::string block_speech(const DialogBlock& block, const SceneSettings& scene,
                         std::size_t first_line) {
  std::string said;
  if (first_line >= block.lines.size() && first_line > 0) return said;  // nothing new to say
  if (!block.name.empty()) append_line(said, scene.shown_name(block.name));
  for (std::size_t i = first_line; i < block.lines.size(); ++i) {
    append_line(said, plain_text(block.lines[i].text));
  }
  return said;
}

// Empty when nothing is selected. The index is not checked, so a selection has to lie within the
// menu's items.
std::string menu_selection(const MenuList& menu) {
  if (!menu.selected) return {};
  return std::string(menu_item_label(menu.items[*menu.selected].kind));
}

}  // namespace

void PlayerBase::toggle_self_voicing() {
  const bool on = !user_settings_.self_voicing();
  if (!on) stop_speech();
  // The setting has to be on before start_speech, which returns at once while it is off. It also
  // decides whether notify queues the notice below for speech: "on" is heard, "off" is just shown.
  user_settings_.set_self_voicing(on);
  store_user_settings();
  if (on) {
    start_speech();
    // The reader hears where they are after the notice.
    spoken_view_.clear();
  }
  notify(on ? "Self-voicing on" : "Self-voicing off");
}

void PlayerBase::step_text_scale(int steps) {
  // When the settings refuse the step, nothing is stored, laid out or announced.
  if (!user_settings_.step_text_scale(steps)) return;
  store_user_settings();
  // The scene gets the new look before the lists are rebuilt, because they are built from the
  // scene.
  apply_reader_look();
  relayout_lists();
  notify(fmt::format("Text {} %", user_settings_.text_scale_percent()));
}

void PlayerBase::reset_text_scale() {
  user_settings_.reset_text_scale();
  // A reset that changes no value writes no file, though the notice appears all the same.
  store_user_settings_if_changed();
  apply_reader_look();
  relayout_lists();
  notify("Text 100 %");
}

void PlayerBase::toggle_high_contrast() {
  user_settings_.set_high_contrast(!user_settings_.high_contrast());
  store_user_settings();
  apply_reader_look();
  notify(user_settings_.high_contrast() ? "High contrast on" : "High contrast off");
}

// The toolbar follows the reader's text scale up to a limit set by the view's width, so large text
// may outgrow it. Layout and the pointer test both ask here and so agree on its size.
float PlayerBase::toolbar_scale() const {
  return std::min(user_settings_.text_scale(), toolbar_scale_limit(setup_.view_width));
}

void PlayerBase::apply_reader_look() {
  const float height = setup_.view_height;
  const float toolbar = toolbar_scale();
  ReaderLook look{.text_scale = user_settings_.text_scale(),
                  .high_contrast = user_settings_.high_contrast(),
                  .view_height = height};
  // The toolbar is half a unit high at 100 %; what it grows by above that, the dialog box
  // moves up to keep clear of it.
  if (controls_shown() && toolbar > 1) {
    // With a view 9 high and a toolbar at 1.5, the limit is 4.5 - 0.75 = 3.75 and the box may rise
    // by 0.25. With hidden controls or a toolbar at 1 or less, both fields keep their defaults.
    look.lift_limit = height / 2 - toolbar / 2;
    look.lift_most = (toolbar - 1) / 2;
  }
  scene_.set_reader_look(look);
}

MenuList PlayerBase::in_view(MenuList menu, bool over_toolbar) const {
  // Up to 100 % the menu is returned just as it was laid out.
  if (!(user_settings_.text_scale() > 1)) return menu;
  const float height = setup_.view_height;
  const float toolbar = over_toolbar && controls_shown() ? toolbar_scale() / 2 : 0;
  // Zero is the middle of the view and y grows downwards. In a view 9 high with 0.75 taken by the
  // toolbar, the room runs from -4.5 to 3.75, less the margin at both ends.
  keep_in_view(menu, -height / 2 + kViewMargin, height / 2 - toolbar - kViewMargin);
  return menu;
}

void PlayerBase::keep_choices_in_view(std::vector<ChoiceEntry>& entries) const {
  if (!(user_settings_.text_scale() > 1)) return;
  const float height = setup_.view_height;
  const float toolbar = controls_shown() ? toolbar_scale() / 2 : 0;
  // A choice's name tag stands half its corner over its top edge.
  const float tag = entries.empty() ? 0 : entries.front().box.corner / 2;
  // The top limit is lowered by the tag, so that the tag of the highest choice stays in the view
  // too.
  keep_in_view(entries, -height / 2 + kViewMargin + tag, height / 2 - toolbar - kViewMargin);
}

// Rebuilds the lists on show in place after a change of text scale. The show counters stay as they
// are, so self-voicing does not take the result for a new view and read it all again.
void PlayerBase::relayout_lists() {
  const auto kept = [](MenuList fresh, const MenuList& old) {
    // An old selection past the end of the fresh list is dropped for the fresh list's own: index 3
    // does not fit three items. "Nothing selected" is carried over as well.
    if (!old.selected || *old.selected < fresh.items.size()) fresh.selected = old.selected;
    return fresh;
  };
  if (auto* title = std::get_if<screen::Title>(&screen_)) {
    title->menu = kept(title_menu_now(), title->menu);
  } else if (auto* ending = std::get_if<screen::Ending>(&screen_)) {
    ending->menu = kept(in_view(ending_menu(scene_), true), ending->menu);
  } else if (auto* choosing = std::get_if<screen::Choosing>(&screen_)) {
    std::vector<EventId> events;
    // The events go back in their present order, since choosing->selected is an index into the
    // entries and is left alone.
    for (const ChoiceEntry& entry : choosing->entries) events.push_back(entry.event);
    choosing->entries =
        choice_entries(events, dialogs_, scene_,
                       setup_.dialog_layout ? &*setup_.dialog_layout : nullptr, diagnostics_);
  }
  // Not part of the chain above: the pause menu lies over a screen, and both need the new scale.
  if (auto* pause = std::get_if<overlay::PauseMenu>(&overlay_)) {
    pause->menu = kept(
        in_view(pause_menu(scene_, !setup_.descriptions.empty(), !user_settings_.rows().empty()),
                false),
        pause->menu);
  }
}

// May be called again at will: an open speech or an earlier failure ends it at once, so a failure
// is reported a single time.
void PlayerBase::start_speech() {
  // Without a sound output nothing is heard anyway, and why has been said already.
  if (speech_ || speech_unavailable_ || !sounds_ || !user_settings_.self_voicing()) return;
  auto opened = open_speech_ ? open_speech_(*sounds_, setup_.language)
                             : std::unexpected(std::string("no speech in this program"));
  if (!opened) {
    diagnostics_.report("Self-voicing unavailable: {}", opened.error());
    speech_unavailable_ = true;
    return;
  }
  speech_ = std::move(*opened);
}

// Names the view on show; a changed key makes speak_what_changed read the title again. Selections
// are left out, so that moving through a list says just the new item.
std::string PlayerBase::spoken_view_key() const {
  if (!std::holds_alternative<overlay::None>(overlay_)) return fmt::format("o{}", overlays_shown_);
  // An overlay that closed leaves the screen to be said again.
  std::string key = fmt::format("s{}.{}", screens_shown_, overlays_shown_);
  // The chosen option's dialog goes on from the Selecting screen in the same block.
  if (const auto* reading = std::get_if<screen::Reading>(&screen_)) {
    key += fmt::format(".{}", reading->block);
  } else if (std::holds_alternative<screen::Selecting>(screen_)) {
    // Matches the key of block 0 in Reading. enter_chosen raises no counter, so "s5.2.0" stays the
    // same and the block is not read twice.
    key += ".0";
  }
  return key;
}

// Splits the screen into a title, said when the view is new, and a selection, also said alone when
// it moves.
SpokenList PlayerBase::spoken_screen() const {
  return std::visit(
      [&](const auto& shown) -> SpokenList {
        using S = std::decay_t<decltype(shown)>;
        if constexpr (std::is_same_v<S, screen::Title>) {
          return {.title = setup_.title.empty() ? "Title" : setup_.title,
                  .selected = menu_selection(shown.menu)};
        } else if constexpr (std::is_same_v<S, screen::Ending>) {
          return {.title = "The End", .selected = menu_selection(shown.menu)};
        } else if constexpr (std::is_same_v<S, screen::Choosing>) {
          const std::size_t count = shown.entries.size();
          SpokenList spoken{.title = shown.direction == Direction::forward
                                         ? fmt::format("{} choices", count)
                                         : fmt::format("{} ways back", count),
                            .selected = {}};
          if (shown.selected) {
            const auto found = dialogs_.find(shown.entries[*shown.selected].event);
            if (found != dialogs_.end() && !found->second.blocks.empty()) {
              const DialogBlock& block = found->second.blocks.front();
              if (!block.name.empty()) append_line(spoken.selected, scene_.shown_name(block.name));
              append_line(spoken.selected,
                          plain_text(choice_text(dialogs_, shown.entries[*shown.selected].event)));
            }
          }
          return spoken;
        } else if constexpr (std::is_same_v<S, screen::Selecting>) {
          // Its first line was heard as the option chosen.
          return {.title = block_speech(dialog(shown.event).blocks.front(), scene_, 1),
                  .selected = {}};
        } else {
          return {.title = block_speech(dialog(shown.event).blocks[shown.block], scene_, 0),
                  .selected = {}};
        }
      },
      screen_);
}

void PlayerBase::speak_what_changed() {
  if (!user_settings_.self_voicing()) {
    // Notices queued before the switch went off are dropped, or they would be heard when it next
    // goes on.
    notices_to_say_.clear();
    return;
  }
  const SpokenList now = std::holds_alternative<overlay::None>(overlay_)
                             ? spoken_screen()
                             : overlay_spoken(overlay_, overlay_context());
  std::string key = spoken_view_key();
  std::string said;
  // Notices come before the view, and all of it goes out as one utterance.
  for (const std::string& notice : notices_to_say_) append_line(said, notice);
  notices_to_say_.clear();
  if (key != spoken_view_) {
    append_line(said, now.title);
    append_line(said, now.selected);
  } else if (now.selected != spoken_selection_) {
    append_line(said, now.selected);
  }
  // Remembered even without a speech output. If the selection merely vanished, nothing is added to
  // the utterance and say is not called.
  spoken_view_ = std::move(key);
  spoken_selection_ = now.selected;
  if (!said.empty() && speech_) speech_->say(said);
}

}  // namespace quillon
