// The reader's hands on the player: the pointer as the window reports it (where it rests when
// the window appears, then real moves), clicks on the rows they hit, the wheel in each layer,
// Enter, and the settings kept whichever way the settings menu or the program is left.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "canvas/recording_canvas.hpp"
#include "player/screens/overlay_lists.hpp"
#include "support/player_reader.hpp"

namespace quillon {
namespace {

using test_support::file_bytes;

// The window pixel of a point in view units (the Reader's window: 1280 x 720, unit 80).
CursorMoved at_view(float x, float y) {
  return {640 + x * 80, 360 + y * 80};
}
CursorMoved at_centre_of(const LayoutBox& box) {
  return at_view(box.hor, box.ver);
}

constexpr const char* kTwoDialogs =
    "# One\nAnn: Hello there.\nSecond line.\n\nBen: Hi.\n\n# Two\nAnn: Bye.\n";

struct Story : ReaderTest<OrderedStory> {
  void SetUp() override {
    test_support::write_story(dir, "# User\nletter-speed 0.5 1 2\nshow-controls 0 1\n",
                              kTwoDialogs);
  }
  const MenuList& title_menu() const { return std::get<screen::Title>(reader.screen()).menu; }
  std::vector<LayoutBox> overlay_rows(std::size_t count) const {
    return overlay_row_boxes(reader.player->scene(), count);
  }
  // Opens the settings menu from the story: Escape, then the pause menu's Settings item.
  void open_settings() {
    reader.key(Key::escape);
    reader.key(Key::down);  // History
    reader.key(Key::down);  // Settings
    reader.right();
    ASSERT_TRUE(reader.overlay<overlay::SettingsMenu>());
  }
};

// ---------------------------------------------------------------------------------------------
// The pointer at rest and on the move

TEST_F(Story, APointerRestingWhereTheWindowAppearsSelectsNothingUntilItMoves) {
  reader.start();
  const LayoutBox load = title_menu().items[1].box;
  const LayoutBox exit = title_menu().items[2].box;
  // The report as the window appears under the pointer, here over Load, and the same place
  // reported again (the window gaining focus) are no moves: New stays selected.
  reader.event(at_centre_of(load));
  reader.event(at_centre_of(load));
  EXPECT_EQ(title_menu().selected, 0u);
  // A real move selects what it reaches, and clears the selection off the items.
  reader.event(at_centre_of(exit));
  EXPECT_EQ(title_menu().selected, 2u);
  reader.event(at_view(0, 3));
  EXPECT_EQ(title_menu().selected, std::nullopt);

  // Off every item from the start, the keyboard works at once: Right is New.
  Reader<OrderedStory> keys{dir};
  keys.start();
  keys.event(at_view(0, 3));
  keys.right();
  EXPECT_TRUE(keys.on<screen::Reading>());
}

TEST(Pointer, AChoiceListBuiltUnderARestingPointerSelectsNothing) {
  test_support::TempDir dir;
  test_support::write_road_story(dir, "",
                                 "# Left\nroad: start > left\n\n# Right\nroad: start > right\n",
                                 "# Left\nAnn: Go left.\n\n# Right\nBen: Go right.\n");
  const auto second_entry = [](const Reader<MultilinearStory>& r) {
    return std::get<screen::Choosing>(r.screen()).entries[1].box;
  };
  // Where the second entry will be, found from a first run.
  Reader<MultilinearStory> probe{dir};
  probe.start();
  probe.right();
  const LayoutBox second = second_entry(probe);

  Reader<MultilinearStory> resting{dir};
  resting.start();
  resting.event(at_centre_of(second));  // the window appears with the pointer there
  resting.right();
  EXPECT_EQ(std::get<screen::Choosing>(resting.screen()).selected, std::nullopt);

  Reader<MultilinearStory> moved{dir};
  moved.start();
  moved.event(at_view(0, 3));
  moved.event(at_centre_of(second));  // a real move, onto the title's Load
  moved.key(Key::up);                 // New
  moved.right();
  EXPECT_EQ(std::get<screen::Choosing>(moved.screen()).selected, 1u);
}

// ---------------------------------------------------------------------------------------------
// Clicks act on what they hit

TEST_F(Story, AClickOnARowActsOnThatRowNotOnTheSelectedOne) {
  reader.start();
  // The title: New selected, a click on Exit ends the program.
  reader.event(at_centre_of(title_menu().items[2].box));
  reader.click();
  EXPECT_TRUE(reader.loop.ended);

  // The save list opened under the pointer resting on Slot 2 saves to Slot 2.
  Reader<OrderedStory> saving{dir};
  saving.start();
  saving.right();
  const std::vector<LayoutBox> rows = overlay_row_boxes(saving.player->scene(), kSlotCount);
  saving.point_at(rows[2].hor, rows[2].ver);  // while reading: nothing to hover
  saving.control_key('s', true);
  ASSERT_TRUE(saving.overlay<overlay::SaveList>());
  EXPECT_EQ(std::get<overlay::SaveList>(saving.player->current_overlay()).selected, 0u);
  saving.click();
  EXPECT_TRUE(saving.overlay<overlay::None>());
  EXPECT_TRUE(std::filesystem::exists(dir.path() + "/tale.saves/2.sav"));
  EXPECT_FALSE(std::filesystem::exists(dir.path() + "/tale.saves/quick.sav"));

  // The pause menu opened under the pointer resting on Exit, Resume selected: a click on Exit
  // leaves (asking first, as the story has moved since the save).
  saving.right();
  saving.key(Key::escape);
  const LayoutBox exit =
      std::get<overlay::PauseMenu>(saving.player->current_overlay()).menu.items.back().box;
  saving.key(Key::escape);
  saving.point_at(exit.hor, exit.ver);
  saving.key(Key::escape);
  EXPECT_EQ(std::get<overlay::PauseMenu>(saving.player->current_overlay()).menu.selected, 0u);
  saving.click();
  EXPECT_TRUE(saving.overlay<overlay::Unsaved>());
  // A click off the buttons presses the selected one ("Save and Exit").
  saving.event(at_view(0, 4));
  saving.click();
  EXPECT_TRUE(saving.loop.ended);
}

// ---------------------------------------------------------------------------------------------
// The wheel, Enter

TEST_F(Story, TheWheelReadsOnAndBackAndMovesTheSelectionOfMenusAndLists) {
  reader.start();
  reader.wheel(-1);  // down: the title's selection moves, as Down
  EXPECT_EQ(title_menu().selected, 1u);
  EXPECT_EQ(reader.sounds.back(), InterfaceSound::navigate);
  reader.wheel(1);
  EXPECT_EQ(title_menu().selected, 0u);
  reader.right();    // New
  reader.wheel(-1);  // completes the block, as Right
  EXPECT_FALSE(reader.reading().reveal.revealing);
  reader.wheel(-1);
  EXPECT_EQ(reader.reading().block, 1u);
  EXPECT_EQ(reader.sounds.back(), InterfaceSound::advance);
  reader.wheel(1);  // back, as Left
  EXPECT_EQ(reader.reading().block, 0u);
  reader.wheel(-3);  // three notches at once: Ben, complete, then the next dialog
  EXPECT_EQ(reader.reading().event, 1u);

  // Overlays: the pause menu's selection, the settings menu's rows.
  reader.key(Key::escape);
  reader.wheel(-2);
  EXPECT_EQ(std::get<overlay::PauseMenu>(reader.player->current_overlay()).menu.selected, 2u);
  reader.key(Key::escape);
  open_settings();
  reader.wheel(-1);
  EXPECT_EQ(reader.player->user_settings().selected(), 1u);
  EXPECT_EQ(reader.reading().event, 1u);  // the story stays where it was under the overlay
}

TEST_F(Story, EnterReadsOnAsRightDoesAndSpaceStillTogglesAuto) {
  reader.start();
  reader.key(Key::enter);  // New
  ASSERT_TRUE(reader.on<screen::Reading>());
  reader.key(Key::enter);
  EXPECT_FALSE(reader.reading().reveal.revealing);
  reader.key(Key::enter);
  EXPECT_EQ(reader.reading().block, 1u);
  reader.key(Key::space);
  EXPECT_TRUE(reader.player->auto_mode());
  EXPECT_EQ(reader.reading().block, 1u);
}

// ---------------------------------------------------------------------------------------------
// Settings with the mouse, and kept however they are left

TEST_F(Story, AClickOnASettingsArrowChangesItsValueAsDrawn) {
  reader.start();
  open_settings();
  reader.frame();  // the frame measures where the values are
  const auto& menu = std::get<overlay::SettingsMenu>(reader.player->current_overlay());
  ASSERT_EQ(menu.values.size(), 2u);
  const float y = overlay_rows(2)[0].ver;
  reader.point_at((menu.values[0].raise_start + menu.values[0].right) / 2, y);
  reader.click();
  EXPECT_EQ(reader.player->user_settings().value(UserSettingKind::letter_speed), 2);
  EXPECT_EQ(reader.sounds.back(), InterfaceSound::navigate);
}

TEST_F(Story, ChangedSettingsAreWrittenHoweverTheMenuOrTheProgramIsLeft) {
  const std::string file = dir.path() + "/tale.usr";
  const std::string raised = "show-controls 1\nletter-speed 2\nshow-controls 1\n";
  struct Way {
    const char* name;
    bool read_first;  // unsaved progress: the close request asks
    bool change;
  };
  const Way ways[] = {
      {"close request", false, true},
      {"close request with unsaved progress", true, true},
      {"close request, nothing changed", false, false},
  };
  for (const Way& way : ways) {
    std::filesystem::remove(file);
    Reader<OrderedStory> r{dir};
    r.start();
    if (way.read_first) r.right();
    r.key(Key::escape);
    r.key(Key::down);  // History
    r.key(Key::down);  // Settings
    r.right();
    ASSERT_TRUE(r.overlay<overlay::SettingsMenu>()) << way.name;
    if (way.change) r.right();
    r.event(CloseRequested{});
    EXPECT_EQ(r.loop.ended, !way.read_first) << way.name;
    EXPECT_EQ(r.overlay<overlay::Unsaved>(), way.read_first) << way.name;
    EXPECT_EQ(file_bytes(file), way.change ? raised : "") << way.name;
    if (way.read_first) {
      r.key(Key::down);
      r.key(Key::enter);  // Exit without Saving: the settings are not written twice
      EXPECT_TRUE(r.loop.ended) << way.name;
    }
    EXPECT_TRUE(r.diagnostics.lines.empty()) << way.name;
  }

  // A file that cannot be written says so once, as leaving with Escape does.
  dir.write("tale.qlx", "# Path\nuser-settings missing/tale.usr\n# User\nletter-speed 0.5 1 2\n");
  Reader<OrderedStory> failing{dir};
  failing.start();
  failing.key(Key::escape);
  failing.key(Key::down);  // History
  failing.key(Key::down);  // Settings
  failing.right();
  failing.right();
  failing.event(CloseRequested{});
  EXPECT_TRUE(failing.loop.ended);
  EXPECT_EQ(failing.diagnostics.lines,
            (std::vector<std::string>{"Failed to save user settings to " + dir.path() +
                                      "/missing/tale.usr"}));
}

}  // namespace
}  // namespace quillon
