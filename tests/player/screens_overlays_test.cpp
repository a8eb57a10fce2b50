// Each overlay on its own, without a story or a player: the keys it reads, what a click and the
// pointer's hover do to its state, and what it asks the player to do.
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "canvas/recording_canvas.hpp"
#include "player/screens/menu_boxes.hpp"
#include "player/screens/overlay.hpp"
#include "player/screens/overlay_lists.hpp"

namespace quillon {

// GoogleTest finds this by the argument's namespace, so it has to stay in quillon and outside the
// unnamed namespace. It prints the action's index in the variant, not its contents: saving to slot
// 2 and to slot 3 look the same in a failure message.
void PrintTo(const OverlayResult& result, std::ostream* out) {
  *out << "{sound ";
  if (result.sound) {
    *out << static_cast<int>(*result.sound);
  } else {
    *out << "none";
  }
  *out << ", action " << result.action.index() << "}";
}

namespace {

KeyInput pressed(Key key) {
  return {.key = key, .text = {}, .pressed = true, .repeat = false};
}

// No sound and nothing for the player to do. It does not prove that the overlay is unchanged,
// since some overlays move their selection silently.
constexpr OverlayResult kStay{};
// A selection or value changed inside the overlay: the player has a sound to play but no action to
// take.
constexpr OverlayResult kNavigate{InterfaceSound::navigate, action::Stay{}};

// Holds the data that overlays read and change. Each test makes its own overlay and passes a new
// context() with every call.
class Overlays : public ::testing::Test {
 protected:
  // Changes an overlay makes to the user settings show up in settings_, which is where the tests
  // read them back.
  OverlayContext context() {
    return {.scene = scene_,
            .style = style_,
            .unit = 100,
            .user_settings = settings_,
            .characters = characters_,
            .descriptions = descriptions_};
  }
  // The centre of overlay row `row` of `count` (view units).
  Point row_centre(std::size_t row, std::size_t count) const {
    // The count must equal the number of rows the overlay shows, because the stack is centred: row
    // 0 is at -0.35 among two rows but at -0.7 among three. The row must be below the count.
    const LayoutBox box = overlay_row_boxes(scene_, count)[row];
    return {box.hor, box.ver};
  }
  // Marks the slots at the given indices as having a file. A modification time is what tells a
  // filled slot from an empty one, so its value does not matter here.
  static std::vector<SlotEntry> slots_with_files(std::vector<std::size_t> with_file) {
    std::vector<SlotEntry> slots;
    for (std::size_t i = 0; i < kSlotCount; ++i) slots.push_back({SaveSlot::at(i), std::nullopt});
    for (const std::size_t i : with_file)
      slots[i].modified = ModTime{.seconds = 1, .nanoseconds = 0};
    return slots;
  }

  SceneSettings scene_;  // the default layouts: Layout:Menu at (0, 0), 8 x 0.35
  StyleSettings style_;
  // Letter speed is row 0 and the controls switch row 1, an order the settings tests rely on.
  UserSettings settings_{{{UserSettingKind::letter_speed, Range{0, 2}, 1},
                          {UserSettingKind::show_controls, Presets{{0, 1}}, 1}}};
  std::vector<std::string> characters_{"ann", "ben"};
  // Ann has no description on purpose, so that drawing her can be compared with drawing Ben.
  std::vector<std::pair<std::string, std::string>> descriptions_{{"ben", "A ferryman."}};
};

// ---------------------------------------------------------------------------------------------
// Pause menu

TEST_F(Overlays, PauseMenuMovesRoundItsItemsAndEscapeCloses) {
  overlay::PauseMenu pause{pause_menu(scene_, true, true)};
  ASSERT_EQ(pause.menu.items.size(), 8u);
  // The menu starts on item 0, so moving up goes round to the last of eight, index 7.
  EXPECT_EQ(overlay_key(pause, pressed(Key::up), {}, context()), kNavigate);
  EXPECT_EQ(pause.menu.selected, 7u);  // wrapped to Exit
  EXPECT_EQ(overlay_key(pause, pressed(Key::down), {}, context()), kNavigate);
  EXPECT_EQ(pause.menu.selected, 0u);
  // Keys the menu does not bind, and released keys, do nothing.
  for (const Key key : {Key::left, Key::space}) {
    EXPECT_EQ(overlay_key(pause, pressed(key), {}, context()), kStay);
  }
  KeyInput released = pressed(Key::down);
  // The same key that moved the selection above is now released, which leaves the state as the
  // only difference.
  released.pressed = false;
  EXPECT_EQ(overlay_key(pause, released, {}, context()), kStay);
  EXPECT_EQ(pause.menu.selected, 0u);
  EXPECT_EQ(overlay_key(pause, pressed(Key::escape), {}, context()),
            (OverlayResult{InterfaceSound::back, action::Close{}}));
}

TEST_F(Overlays, PauseMenuItemsAskForTheirActionWithTheConfirmSound) {
  // Listed in the order of the full pause menu's items, as the loop pairs them by index. An item
  // added to that menu needs its action added at the same place.
  const OverlayAction expected[] = {
      action::Close{},
      action::OpenHistory{},
      action::OpenCharacters{},
      action::OpenSettings{},
      action::OpenSaveList{},
      action::OpenLoadList{},
      action::Leave{UnsavedVariant::return_to_title},
      action::Leave{UnsavedVariant::exit},
  };
  overlay::PauseMenu pause{pause_menu(scene_, true, true)};
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    pause.menu.selected = i;
    for (const Key key : {Key::right, Key::enter}) {
      EXPECT_EQ(overlay_key(pause, pressed(key), {}, context()),
                (OverlayResult{InterfaceSound::confirm, expected[i]}))
          << i;
    }
  }
  pause.menu.selected = std::nullopt;
  // With no item selected there is nothing to activate, so the key gives neither a sound nor an
  // action.
  EXPECT_EQ(overlay_key(pause, pressed(Key::right), {}, context()), kStay);
}

TEST_F(Overlays, PauseMenuHoverSelectsTheItemUnderThePointerAndALeftClickActivatesIt) {
  overlay::PauseMenu pause{pause_menu(scene_, false, false)};  // Resume, History, Save, ...
  const LayoutBox save = pause.menu.items[2].box;
  // The overlay claims the hover for itself, so the screen below does not react to the pointer as
  // well.
  EXPECT_EQ(overlay_hover(pause, Point{save.hor, save.ver}, context()), HoverTarget::overlay);
  EXPECT_EQ(pause.menu.selected, 2u);
  EXPECT_EQ(overlay_click(pause, MouseButton::right, Point{save.hor, save.ver}, context()), kStay);
  EXPECT_EQ(overlay_click(pause, MouseButton::left, Point{save.hor, save.ver}, context()),
            (OverlayResult{InterfaceSound::confirm, action::OpenSaveList{}}));
  // A click on an item acts on it, not on the one selected.
  const LayoutBox exit = pause.menu.items.back().box;
  // Save is still selected from the hover, yet Exit is what is activated, and the selection moves
  // to it.
  EXPECT_EQ(overlay_click(pause, MouseButton::left, Point{exit.hor, exit.ver}, context()),
            (OverlayResult{InterfaceSound::confirm, action::Leave{UnsavedVariant::exit}}));
  EXPECT_EQ(pause.menu.selected, pause.menu.items.size() - 1);
  // A full width from the centre is twice the distance to the edge. Leaving the items clears the
  // selection here, whereas the save list keeps its own.
  overlay_hover(pause, Point{save.hor + save.width, save.ver}, context());
  EXPECT_EQ(pause.menu.selected, std::nullopt);
  overlay_hover(pause, std::nullopt, context());  // a window without a size
  EXPECT_EQ(pause.menu.selected, std::nullopt);
}

// ---------------------------------------------------------------------------------------------
// Settings

TEST_F(Overlays, SettingsKeysChangeTheUserSettingsAndEscapeStoresThem) {
  // The selected row and the values live in the user settings, not in this object, so the checks
  // read settings_.
  overlay::SettingsMenu menu;
  // One key press moves the speed by 0.1: from 1 to 1.1, then with two presses to the left down to
  // 0.9.
  EXPECT_EQ(overlay_key(menu, pressed(Key::right), {}, context()), kNavigate);
  EXPECT_FLOAT_EQ(settings_.value(UserSettingKind::letter_speed), 1.1f);
  EXPECT_EQ(overlay_key(menu, pressed(Key::left), {}, context()), kNavigate);
  EXPECT_EQ(overlay_key(menu, pressed(Key::left), {}, context()), kNavigate);
  EXPECT_FLOAT_EQ(settings_.value(UserSettingKind::letter_speed), 0.9f);
  EXPECT_EQ(overlay_key(menu, pressed(Key::down), {}, context()), kNavigate);
  EXPECT_EQ(settings_.selected(), 1u);
  // On the switch a step means the other preset, so Right takes it from 1 to 0.
  EXPECT_EQ(overlay_key(menu, pressed(Key::right), {}, context()), kNavigate);
  EXPECT_FALSE(settings_.show_controls());
  EXPECT_EQ(overlay_key(menu, pressed(Key::enter), {}, context()), kStay);
  // The values have already changed in settings_ by now. Leaving the menu is what asks the player
  // to store them.
  EXPECT_EQ(overlay_key(menu, pressed(Key::escape), {}, context()),
            (OverlayResult{InterfaceSound::back, action::StoreSettings{}}));
  // The pointer's hover belongs to the screen below.
  EXPECT_EQ(overlay_hover(menu, row_centre(0, 2), context()), HoverTarget::screen_below);
  EXPECT_EQ(settings_.selected(), 1u);
}

TEST_F(Overlays, SettingsClicksSelectARowAndItsArrowsChangeTheValue) {
  overlay::SettingsMenu menu;
  const Point first = row_centre(0, 2);
  // Before the first frame nothing is measured: a click on a row only selects it.
  settings_.select(1);
  // Row 1 was selected just before, so the move to row 0 proves that the click had an effect even
  // without measured values.
  EXPECT_EQ(overlay_click(menu, MouseButton::left, first, context()), kNavigate);
  EXPECT_EQ(settings_.selected(), 0u);
  EXPECT_FLOAT_EQ(settings_.value(UserSettingKind::letter_speed), 1);

  auto canvas = RecordingCanvas::create({1600, 900});
  ASSERT_TRUE(canvas) << canvas.error();
  // fit_overlay takes the overlay variant, so the menu moves into it. The reference taken below
  // points inside open and stays valid as long as open holds a settings menu.
  Overlay open = std::move(menu);
  // Measures the value texts on the canvas and stores one span per row. Clicks are later compared
  // with these spans to find the arrows.
  fit_overlay(open, *canvas, context());
  auto& fitted = std::get<overlay::SettingsMenu>(open);
  ASSERT_EQ(fitted.values.size(), 2u);
  // A span has three parts from left to right: the lowering arrow up to lower_end, the number, and
  // the raising arrow from raise_start on. They are in view units, like the pointer.
  const ValueSpan speed = fitted.values[0];
  // "◀ 1.0× ▶" ends at the row's right edge less its corner.
  EXPECT_LT(speed.left, speed.lower_end);
  EXPECT_LT(speed.lower_end, speed.raise_start);
  EXPECT_LT(speed.raise_start, speed.right);
  // The row's right edge is at 4, half of its width of 8.
  EXPECT_LT(speed.right, 4);
  const auto click_at = [&](float x, float y) {
    return overlay_click(fitted, MouseButton::left, Point{x, y}, context());
  };
  // The middle of an arrow is clicked to stay clear of its edges. The spans are not measured again
  // after the value changes, so the later clicks still use those of the first value.
  EXPECT_EQ(click_at((speed.raise_start + speed.right) / 2, first.y), kNavigate);
  EXPECT_FLOAT_EQ(settings_.value(UserSettingKind::letter_speed), 1.1f);
  EXPECT_EQ(click_at((speed.left + speed.lower_end) / 2, first.y), kNavigate);
  EXPECT_EQ(click_at((speed.left + speed.lower_end) / 2, first.y), kNavigate);
  EXPECT_FLOAT_EQ(settings_.value(UserSettingKind::letter_speed), 0.9f);
  // The number between the arrows and the label only select.
  click_at((speed.lower_end + speed.raise_start) / 2, first.y);
  // At x = -3 the click is on the label, inside the row, which reaches from -4 to 4.
  click_at(-3, first.y);
  EXPECT_FLOAT_EQ(settings_.value(UserSettingKind::letter_speed), 0.9f);

  // The switch's value flips it; its label selects the row and changes nothing.
  const Point second = row_centre(1, 2);
  // A switch has no separate arrows to aim at: a click in the middle of its value is enough to
  // flip it.
  const ValueSpan toggle = fitted.values[1];
  EXPECT_EQ(click_at(-3, second.y), kNavigate);
  EXPECT_EQ(settings_.selected(), 1u);
  EXPECT_TRUE(settings_.show_controls());
  click_at((toggle.left + toggle.right) / 2, second.y);
  EXPECT_FALSE(settings_.show_controls());
  EXPECT_FLOAT_EQ(settings_.value(UserSettingKind::show_controls), 0);

  // Off the rows, and with another button, nothing happens.
  EXPECT_EQ(click_at(0, 3), kStay);
  EXPECT_EQ(overlay_click(fitted, MouseButton::right, second, context()), kStay);
  EXPECT_EQ(settings_.selected(), 1u);
  // The wheel moves between the rows as Down and Up do.
  EXPECT_EQ(overlay_wheel(open, Direction::forward, context()), kNavigate);
  // Row 1 is the last one, so a notch forward goes round to row 0.
  EXPECT_EQ(settings_.selected(), 0u);
  EXPECT_EQ(overlay_wheel(open, Direction::backward, context()), kNavigate);
  EXPECT_EQ(settings_.selected(), 1u);
}

// ---------------------------------------------------------------------------------------------
// Characters

TEST_F(Overlays, CharactersMoveRoundTheListAndEscapeGoesBackToThePauseMenu) {
  overlay::Characters list;
  EXPECT_EQ(overlay_key(list, pressed(Key::up), {}, context()), kNavigate);
  // Two characters and a start at index 0, so moving up goes round to 1.
  EXPECT_EQ(list.selected, 1u);
  EXPECT_EQ(overlay_key(list, pressed(Key::down), {}, context()), kNavigate);
  EXPECT_EQ(list.selected, 0u);
  EXPECT_EQ(overlay_key(list, pressed(Key::right), {}, context()), kStay);
  // Escape goes one level back to the pause menu rather than closing the overlay altogether.
  EXPECT_EQ(overlay_key(list, pressed(Key::escape), {}, context()),
            (OverlayResult{InterfaceSound::back, action::OpenPauseMenu{}}));
  // The hover is left to the screen below and does not select, so the list stays on row 0 with the
  // pointer over row 1.
  EXPECT_EQ(overlay_hover(list, row_centre(1, 2), context()), HoverTarget::screen_below);
  EXPECT_EQ(list.selected, 0u);

  // A click on a character selects it; elsewhere, or with another button, nothing.
  EXPECT_EQ(overlay_click(list, MouseButton::left, row_centre(1, 2), context()), kNavigate);
  EXPECT_EQ(list.selected, 1u);
  EXPECT_EQ(overlay_click(list, MouseButton::left, Point{0, 3}, context()), kStay);
  EXPECT_EQ(overlay_click(list, MouseButton::right, row_centre(0, 2), context()), kStay);
  EXPECT_EQ(list.selected, 1u);

  characters_.clear();  // nothing to move through: no sound either
  // The context is built anew for this call, so the overlay sees the emptied list.
  EXPECT_EQ(overlay_key(list, pressed(Key::down), {}, context()), kStay);
}

TEST_F(Overlays, CharactersDrawTheSelectedOnesDescription) {
  auto canvas = RecordingCanvas::create({1600, 900});
  ASSERT_TRUE(canvas) << canvas.error();
  const auto texts_drawn = [&](std::size_t selected) {
    // Earlier calls are dropped first, so the returned texts belong to this drawing alone.
    canvas->take_calls();
    draw_overlay(overlay::Characters{.selected = selected}, *canvas, context());
    std::vector<std::string> texts;
    for (const recorded::Text& text : canvas->calls_of<recorded::Text>()) {
      texts.push_back(text.text);
    }
    return texts;
  };
  const std::vector<std::string> ann = texts_drawn(0);
  // Ann has no description, and Ben's must not appear for her. The title check that follows makes
  // sure that something was drawn at all.
  EXPECT_EQ(std::count(ann.begin(), ann.end(), "A ferryman."), 0);
  EXPECT_EQ(std::count(ann.begin(), ann.end(), "Characters"), 1);
  const std::vector<std::string> ben = texts_drawn(1);
  EXPECT_EQ(std::count(ben.begin(), ben.end(), "A ferryman."), 1);
}

// ---------------------------------------------------------------------------------------------
// Save and load lists

TEST_F(Overlays, SaveListSavesToTheSelectedSlotByKeyOrClick) {
  // No slot has a file, which shows that emptiness neither stops the selection nor a save.
  overlay::SaveList list{.slots = slots_with_files({}), .selected = 0};
  EXPECT_EQ(overlay_key(list, pressed(Key::up), {}, context()), kNavigate);
  EXPECT_EQ(list.selected, 10u);  // wraps round, empty slots included
  for (const Key key : {Key::enter, Key::right}) {
    // Saving gives no sound of its own here, unlike the moves and Escape.
    EXPECT_EQ(overlay_key(list, pressed(key), {}, context()),
              (OverlayResult{std::nullopt, action::SaveToSlot{10}}));
  }
  EXPECT_EQ(overlay_hover(list, row_centre(3, kSlotCount), context()), HoverTarget::overlay);
  EXPECT_EQ(list.selected, 3u);
  overlay_hover(list, Point{100, 100}, context());  // off the rows: the selection stays
  EXPECT_EQ(list.selected, 3u);
  // A click off the rows acts on the selected slot, so it saves to slot 3. Compare the
  // confirmation, where such a click does nothing.
  EXPECT_EQ(overlay_click(list, MouseButton::left, Point{100, 100}, context()),
            (OverlayResult{std::nullopt, action::SaveToSlot{3}}));
  // A click on a row saves to that row's slot, whatever was selected.
  EXPECT_EQ(overlay_click(list, MouseButton::left, row_centre(2, kSlotCount), context()),
            (OverlayResult{std::nullopt, action::SaveToSlot{2}}));
  EXPECT_EQ(list.selected, 2u);
  EXPECT_EQ(overlay_click(list, MouseButton::right, row_centre(3, kSlotCount), context()), kStay);
  // Leaving the save list returns to the pause menu, while the load list below closes instead.
  EXPECT_EQ(overlay_key(list, pressed(Key::escape), {}, context()),
            (OverlayResult{InterfaceSound::back, action::OpenPauseMenu{}}));
}

TEST_F(Overlays, LoadListSkipsEmptySlotsAndLoadsOnlyASlotWithAFile) {
  overlay::LoadList list{.slots = slots_with_files({2, 7}), .selected = 2};
  // From 2 the selection jumps over the empty slots to 7, and from 7 round the end back to 2.
  EXPECT_EQ(overlay_key(list, pressed(Key::down), {}, context()), kNavigate);
  EXPECT_EQ(list.selected, 7u);
  EXPECT_EQ(overlay_key(list, pressed(Key::down), {}, context()), kNavigate);
  EXPECT_EQ(list.selected, 2u);
  EXPECT_EQ(overlay_key(list, pressed(Key::enter), {}, context()),
            (OverlayResult{std::nullopt, action::LoadSlot{2}}));
  // The pointer selects an empty row too, but there is nothing to load from it.
  overlay_hover(list, row_centre(5, kSlotCount), context());
  // Hovering does not skip empty rows as the keys do, so the selection can rest on a slot that has
  // no file.
  EXPECT_EQ(list.selected, 5u);
  EXPECT_EQ(overlay_click(list, MouseButton::left, row_centre(5, kSlotCount), context()), kStay);
  // Slot 5 is still selected and empty, so the key is refused just like the click.
  EXPECT_EQ(overlay_key(list, pressed(Key::right), {}, context()), kStay);
  // A click on a slot with a file loads it, whatever was selected.
  EXPECT_EQ(overlay_click(list, MouseButton::left, row_centre(7, kSlotCount), context()),
            (OverlayResult{std::nullopt, action::LoadSlot{7}}));
  EXPECT_EQ(overlay_key(list, pressed(Key::escape), {}, context()),
            (OverlayResult{InterfaceSound::back, action::Close{}}));
}

// ---------------------------------------------------------------------------------------------
// Unsaved progress

TEST_F(Overlays, UnsavedButtonsLeaveTheWayTheQuestionWasAskedIn) {
  // The variant has to be handed on in the action, as it tells the player whether to exit or to
  // return to the title.
  for (const UnsavedVariant where : {UnsavedVariant::exit, UnsavedVariant::return_to_title}) {
    overlay::Unsaved unsaved{.variant = where, .selected = UnsavedButton::save};
    EXPECT_EQ(overlay_key(unsaved, pressed(Key::enter), {}, context()),
              (OverlayResult{std::nullopt, action::SaveAndLeave{where}}));
    // The result is the same as for an ignored key although the selection has moved, so the
    // selection is checked separately.
    EXPECT_EQ(overlay_key(unsaved, pressed(Key::down), {}, context()), kStay);  // silently
    EXPECT_EQ(unsaved.selected, UnsavedButton::leave_without_saving);
    EXPECT_EQ(overlay_key(unsaved, pressed(Key::right), {}, context()),
              (OverlayResult{std::nullopt, action::LeaveWithoutSaving{where}}));
    overlay_key(unsaved, pressed(Key::down), {}, context());
    EXPECT_EQ(unsaved.selected, UnsavedButton::cancel);
    // Cancel and Escape end in the same action, and neither makes a sound.
    EXPECT_EQ(overlay_key(unsaved, pressed(Key::enter), {}, context()),
              (OverlayResult{std::nullopt, action::Close{}}));
    overlay_key(unsaved, pressed(Key::down), {}, context());
    EXPECT_EQ(unsaved.selected, UnsavedButton::save);  // round to the first
    // From the first button, moving up goes round to the last.
    overlay_key(unsaved, pressed(Key::up), {}, context());
    EXPECT_EQ(unsaved.selected, UnsavedButton::cancel);
    EXPECT_EQ(overlay_key(unsaved, pressed(Key::escape), {}, context()),
              (OverlayResult{std::nullopt, action::Close{}}));
  }
}

TEST_F(Overlays, UnsavedHoverSelectsAButtonAndALeftClickPressesIt) {
  overlay::Unsaved unsaved{.variant = UnsavedVariant::exit, .selected = UnsavedButton::save};
  overlay_hover(unsaved, row_centre(1, kUnsavedButtonCount), context());
  EXPECT_EQ(unsaved.selected, UnsavedButton::leave_without_saving);
  // Three buttons end at 0.7 + 0.175 = 0.875, so this point is off them, and the earlier selection
  // stays.
  overlay_hover(unsaved, Point{0, 3}, context());
  EXPECT_EQ(unsaved.selected, UnsavedButton::leave_without_saving);
  EXPECT_EQ(overlay_click(unsaved, MouseButton::middle, Point{0, 0}, context()), kStay);
  // The point 0, 0 is the centre of the middle one of three buttons, the one that leaves without
  // saving.
  EXPECT_EQ(overlay_click(unsaved, MouseButton::left, Point{0, 0}, context()),
            (OverlayResult{std::nullopt, action::LeaveWithoutSaving{UnsavedVariant::exit}}));
  // Off the buttons the selected one is pressed; on one, that one.
  EXPECT_EQ(overlay_click(unsaved, MouseButton::left, Point{0, 3}, context()),
            (OverlayResult{std::nullopt, action::LeaveWithoutSaving{UnsavedVariant::exit}}));
  // The middle button is still selected, but the click is on Cancel and closes the overlay without
  // leaving.
  EXPECT_EQ(
      overlay_click(unsaved, MouseButton::left, row_centre(2, kUnsavedButtonCount), context()),
      (OverlayResult{std::nullopt, action::Close{}}));
}

// ---------------------------------------------------------------------------------------------
// Confirmation

TEST_F(Overlays, ConfirmationKeysAnswerForTheSlotItAsksAbout) {
  overlay::Confirmation overwrite{.question = ConfirmQuestion::overwrite, .slot = 3};
  // No is the default, so pressing Enter straight away does not overwrite anything.
  EXPECT_EQ(overwrite.selected, ConfirmButton::no);
  // No, Escape: back to the list, on the slot; Yes: the save, answered.
  const OverlayResult back_to_save{InterfaceSound::back, action::OpenSaveList{3}};
  EXPECT_EQ(overlay_key(overwrite, pressed(Key::enter), {}, context()), back_to_save);
  EXPECT_EQ(overlay_key(overwrite, pressed(Key::escape), {}, context()), back_to_save);
  // Yes is the first button and No the second, so moving down from No goes round to Yes, again
  // without a sound.
  EXPECT_EQ(overlay_key(overwrite, pressed(Key::down), {}, context()), kStay);
  EXPECT_EQ(overwrite.selected, ConfirmButton::yes);
  // The confirmed flag is what sets this action apart from the one the save list gives, which
  // leaves it out.
  EXPECT_EQ(overlay_key(overwrite, pressed(Key::right), {}, context()),
            (OverlayResult{std::nullopt, action::SaveToSlot{3, Confirmed::yes}}));
  // Yes is selected at this point, yet Escape still means No.
  EXPECT_EQ(overlay_key(overwrite, pressed(Key::escape), {}, context()), back_to_save);
  for (const Key key : {Key::left, Key::space}) {
    EXPECT_EQ(overlay_key(overwrite, pressed(key), {}, context()), kStay);
  }

  overlay::Confirmation load{.question = ConfirmQuestion::load, .slot = 0};
  // The way back depends on the question: an overwrite returns to the save list, a load to the
  // load list, each on the slot that was asked about.
  EXPECT_EQ(overlay_key(load, pressed(Key::escape), {}, context()),
            (OverlayResult{InterfaceSound::back, action::OpenLoadList{0}}));
  overlay_key(load, pressed(Key::up), {}, context());
  EXPECT_EQ(overlay_key(load, pressed(Key::enter), {}, context()),
            (OverlayResult{std::nullopt, action::LoadSlot{0, Confirmed::yes}}));
  // Slot 0 goes by the name Quick Save in the title, while the others are called by their number.
  EXPECT_EQ(confirmation_title(load), "Load Quick Save? Unsaved progress will be lost.");
  EXPECT_EQ(confirmation_title(overwrite), "Overwrite Slot 3?");
}

TEST_F(Overlays, ConfirmationClicksAnswerOnlyOnAButton) {
  overlay::Confirmation overwrite{.question = ConfirmQuestion::overwrite, .slot = 1};
  const Point yes = row_centre(0, kConfirmButtonCount);
  const Point no = row_centre(1, kConfirmButtonCount);
  // The buttons' centres are at -0.35 and 0.35 and each reaches 0.175 from its centre, so the
  // midpoint 0 falls in the gap.
  const Point between{yes.x, (yes.y + no.y) / 2};
  EXPECT_EQ(overlay_click(overwrite, MouseButton::left, between, context()), kStay);
  EXPECT_EQ(overlay_click(overwrite, MouseButton::right, yes, context()), kStay);
  // Without a pointer position a click cannot be on a button and is ignored.
  EXPECT_EQ(overlay_click(overwrite, MouseButton::left, std::nullopt, context()), kStay);
  overlay_hover(overwrite, between, context());
  EXPECT_EQ(overwrite.selected, ConfirmButton::no);
  overlay_hover(overwrite, yes, context());
  EXPECT_EQ(overwrite.selected, ConfirmButton::yes);
  // The hover has just selected Yes, but the click lands on No, and the button under the pointer
  // decides.
  EXPECT_EQ(overlay_click(overwrite, MouseButton::left, no, context()),
            (OverlayResult{InterfaceSound::back, action::OpenSaveList{1}}));
  EXPECT_EQ(overlay_click(overwrite, MouseButton::left, yes, context()),
            (OverlayResult{std::nullopt, action::SaveToSlot{1, Confirmed::yes}}));
}

// ---------------------------------------------------------------------------------------------
// The open overlay

TEST_F(Overlays, TheWheelMovesEachListsSelectionAsDownAndUpDo) {
  struct Case {
    Overlay open;
    OverlayResult down;  // what a notch down gives
  };
  // Not constant, because the wheel changes the overlays in place. Settings are left to their own
  // test, as their selection is kept outside the overlay.
  Case cases[] = {
      {overlay::PauseMenu{pause_menu(scene_, false, false)}, kNavigate},
      {overlay::SaveList{.slots = slots_with_files({}), .selected = 0}, kNavigate},
      {overlay::LoadList{.slots = slots_with_files({1, 4}), .selected = 1}, kNavigate},
      {overlay::Unsaved{}, kStay},  // silently, as its keys
      {overlay::Characters{}, kNavigate},
  };
  // Reads the selection as an index whatever the overlay's type: the two enums are cast, and
  // overlays that hold no selection give nothing. The last branch takes any other type and expects
  // a selected member, so a new overlay without one does not compile here.
  const auto selection = [](const Overlay& open) -> std::optional<std::size_t> {
    return std::visit(
        [](const auto& shown) -> std::optional<std::size_t> {
          using O = std::decay_t<decltype(shown)>;
          if constexpr (std::is_same_v<O, overlay::PauseMenu>) {
            return shown.menu.selected;
          } else if constexpr (std::is_same_v<O, overlay::Unsaved> ||
                               std::is_same_v<O, overlay::Confirmation>) {
            return static_cast<std::size_t>(shown.selected);
          } else if constexpr (std::is_same_v<O, overlay::None> ||
                               std::is_same_v<O, overlay::SettingsMenu>) {
            return std::nullopt;
          } else {
            return shown.selected;
          }
        },
        open);
  };
  for (Case& c : cases) {
    const std::size_t index = c.open.index();
    // Copied before the wheel turns, so the key and the wheel start from the same state.
    Overlay by_key = c.open;
    overlay_key(by_key, pressed(Key::down), {}, context());
    EXPECT_EQ(overlay_wheel(c.open, Direction::forward, context()), c.down) << index;
    EXPECT_EQ(selection(c.open), selection(by_key)) << index;
    // Both are moved back from where they ended up, so the second comparison covers the opposite
    // direction.
    overlay_key(by_key, pressed(Key::up), {}, context());
    overlay_wheel(c.open, Direction::backward, context());
    EXPECT_EQ(selection(c.open), selection(by_key)) << index;
    // Two missing selections would compare equal above. This makes sure that there was one to
    // move.
    EXPECT_NE(selection(c.open), std::nullopt) << index;
  }
  Overlay none = overlay::None{};
  EXPECT_EQ(overlay_wheel(none, Direction::forward, context()), kStay);
}

TEST_F(Overlays, TheOpenOverlayTakesTheInputAndDrawsOverTheBackdrop) {
  Overlay none = overlay::None{};
  EXPECT_EQ(overlay_key(none, pressed(Key::escape), {}, context()), kStay);
  EXPECT_EQ(overlay_click(none, MouseButton::left, Point{0, 0}, context()), kStay);
  // With no overlay open the hover goes to the screen below, and the key and the click are
  // ignored.
  EXPECT_EQ(overlay_hover(none, Point{0, 0}, context()), HoverTarget::screen_below);
  auto canvas = RecordingCanvas::create({1600, 900});
  ASSERT_TRUE(canvas) << canvas.error();
  draw_overlay(none, *canvas, context());
  EXPECT_TRUE(canvas->calls().empty());

  Overlay open = overlay::Unsaved{};
  EXPECT_EQ(overlay_key(open, pressed(Key::down), {}, context()), kStay);
  // The key changes the overlay held inside the variant, so it has to be read out of open again.
  EXPECT_EQ(std::get<overlay::Unsaved>(open).selected, UnsavedButton::leave_without_saving);
  draw_overlay(open, *canvas, context());
  ASSERT_FALSE(canvas->calls().empty());
  // The backdrop must be the first call, since anything drawn before it would end up underneath.
  EXPECT_EQ(canvas->calls().front(),
            DrawCall(recorded::FillRect{{-800, -450, 1600, 900}, style_.get(StyleColor::overlay)}));
  const auto texts = canvas->calls_of<recorded::Text>();
  EXPECT_TRUE(std::any_of(texts.begin(), texts.end(),
                          [](const recorded::Text& text) { return text.text == "Cancel"; }));
}

}  // namespace
}  // namespace quillon
