// Saving and loading through the player: the screen a save file rebuilds, the shortcuts and
// lists that reach the slots, and save files that do not fit the story.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "support/little_endian.hpp"
#include "support/player_reader.hpp"

namespace quillon {
namespace {

using test_support::file_bytes;
using test_support::le32;
using test_support::le32_words;
using test_support::le64;

constexpr const char* kDescription =
    "# Left\nroad: start > left\n\n# Right\nroad: start > right\n\n# Home\nroad: left > home\n";
constexpr const char* kDialogs =
    "# Left\n"
    "Ann: Go left.\n"
    "- Color:background 333\n"
    "Really left.\n"
    "\n"
    "Ann: Still left.\n"
    "- Color:background 444\n"
    "\n"
    "# Right\n"
    "Ben: Go right.\n"
    "\n"
    "# Home\n"
    "Ann: Home at last.\n";

struct Saves : ::testing::Test {
  test_support::TempDir dir;
  void SetUp() override {
    test_support::write_road_story(dir, "# Color\nbackground 000\n", kDescription, kDialogs);
  }
  std::string quick() const { return dir.path() + "/tale.saves/quick.sav"; }
};

// Saves in each screen and loads into a freshly started player: the same screen, the same
// story state and the same scene values.
TEST_F(Saves, RoundTripsRebuildTheScreen) {
  Reader<MultilinearStory> first{dir};
  first.start();
  first.right();  // the forward choice list
  first.control_key('s');
  EXPECT_FALSE(first.player->unsaved());
  EXPECT_EQ(first.sounds.back(), InterfaceSound::save);

  Reader<MultilinearStory> second{dir};
  second.start();
  second.control_key('o', true);
  ASSERT_TRUE(second.on<screen::Choosing>());
  EXPECT_EQ(std::get<screen::Choosing>(second.screen()).entries.size(), 2u);
  EXPECT_EQ(second.sounds.back(), InterfaceSound::load);

  first.key(Key::down);
  first.right();  // Selecting: saved as reading block 0 of the chosen event
  first.control_key('s');
  second.control_key('o', true);
  ASSERT_TRUE(second.on<screen::Reading>());
  EXPECT_EQ(second.reading().event, 0u);
  EXPECT_EQ(second.reading().block, 0u);
  EXPECT_FALSE(second.reading().reveal.revealing);
  EXPECT_EQ(second.player->engine().aspect_values(), (std::vector<AspectValue>{1}));
  EXPECT_EQ(second.background(), *parse_color("333"));  // the whole block 0 is shown

  first.left();   // into the dialog
  first.right();  // block 0 complete
  first.right();  // block 1
  first.right();  // block 1 complete
  first.control_key('s');
  EXPECT_EQ(file_bytes(quick()),
            std::string("\x01\0\0\0", 4) + le64(1) + '\x04' + le64(0) + le64(1));
  second.control_key('o', true);
  ASSERT_TRUE(second.on<screen::Reading>());
  EXPECT_EQ(second.reading().block, 1u);
  EXPECT_EQ(second.background(), *parse_color("444"));
  EXPECT_EQ(second.player->scene().color(ColorSlot{ColorArea::background}, ""),
            first.player->scene().color(ColorSlot{ColorArea::background}, ""));
}

TEST_F(Saves, AReadingRecordPastTheLastBlockLoadsTheLastBlock) {
  dir.write("tale.saves/quick.sav",
            std::string("\x01\0\0\0", 4) + le64(1) + '\x04' + le64(0) + le64(99));
  Reader<MultilinearStory> reader{dir};
  reader.start();
  reader.control_key('o', true);
  ASSERT_TRUE(reader.on<screen::Reading>());
  EXPECT_EQ(reader.reading().block, 1u);
  EXPECT_EQ(reader.background(), *parse_color("444"));
}

TEST_F(Saves, ABadPlayerRecordRestoresTheStoryButKeepsTheScreen) {
  struct Case {
    std::string record;
    std::string message;
  };
  const Case cases[] = {
      {"\x05", "Failed to read state: Invalid state"},
      // An event that has no dialog is refused like a tag that names no screen.
      {'\x04' + le64(7) + le64(0), "Failed to read state: Invalid state"},
      {"\x04\x01", "Failed to read state: failed to fill whole buffer"},
  };
  for (const Case& c : cases) {
    dir.write("tale.saves/quick.sav", std::string("\x01\0\0\0", 4) + le64(1) + c.record);
    Reader<MultilinearStory> reader{dir};
    reader.start();
    reader.key(Key::down);  // New, below Continue
    reader.right();         // the choice list, with unsaved progress
    reader.control_key('o', true);
    EXPECT_EQ(reader.diagnostics.lines, (std::vector<std::string>{c.message}));
    EXPECT_TRUE(reader.on<screen::Choosing>());
    EXPECT_EQ(reader.player->engine().aspect_values(), (std::vector<AspectValue>{1}));
    EXPECT_FALSE(reader.player->unsaved());
    // The list is older than the story now: its options are not taken.
    reader.key(Key::down);
    reader.key(Key::down);
    reader.right();
    EXPECT_TRUE(reader.on<screen::Choosing>());
    EXPECT_EQ(reader.player->engine().aspect_values(), (std::vector<AspectValue>{1}));
  }
}

TEST_F(Saves, StoryStatesThatCannotBeReadChangeNothing) {
  dir.write("tale.saves/quick.sav", std::string("\x01\0\0", 3));
  Reader<MultilinearStory> reader{dir};
  reader.start();
  reader.key(Key::down);
  reader.right();
  reader.control_key('o', true);
  EXPECT_EQ(reader.diagnostics.lines,
            (std::vector<std::string>{"Failed to read simulation: failed to fill whole buffer"}));
  EXPECT_TRUE(reader.on<screen::Choosing>());
  EXPECT_TRUE(reader.player->unsaved());
  EXPECT_EQ(reader.sounds.back(), InterfaceSound::load);  // whatever the outcome
}

TEST_F(Saves, ContinueLoadsTheLatestSlotAndTheLoadListSkipsEmptyRows) {
  Reader<MultilinearStory> reader{dir};
  reader.start();
  reader.right();
  reader.key(Key::down);
  reader.key(Key::down);
  reader.right();  // Right
  reader.left();   // into it
  reader.modifiers.control = true;
  reader.modifiers.shift = true;
  reader.key(Key::character, "S");  // the save list
  reader.modifiers = {};
  ASSERT_TRUE(reader.overlay<overlay::SaveList>());
  reader.key(Key::down);
  reader.key(Key::down);
  reader.key(Key::enter);  // slot 2
  EXPECT_TRUE(reader.overlay<overlay::None>());
  ASSERT_FALSE(file_bytes(dir.path() + "/tale.saves/2.sav").empty());

  Reader<MultilinearStory> later{dir};
  later.start();
  EXPECT_EQ(later.title_items().front(), MenuItemKind::continue_game);
  later.right();  // Continue
  ASSERT_TRUE(later.on<screen::Reading>());
  EXPECT_EQ(later.reading().event, 1u);

  later.control_key('o');
  auto* list = std::get_if<overlay::LoadList>(&later.player->current_overlay());
  ASSERT_TRUE(list);
  EXPECT_EQ(list->selected, 2u);  // the first slot with a file
  later.key(Key::down);           // the only one: the selection stays
  EXPECT_EQ(list->selected, 2u);
  later.key(Key::escape);
  EXPECT_TRUE(later.overlay<overlay::None>());
}

TEST_F(Saves, SaveAndExitLeavesOnlyAfterTheSaveSucceeded) {
  Reader<MultilinearStory> reader{dir};
  reader.start();
  reader.right();
  // A directory where the slot file should be: the save fails and the question stays open.
  dir.mkdir("tale.saves/quick.sav");
  reader.event(CloseRequested{});
  reader.key(Key::enter);
  EXPECT_FALSE(reader.loop.ended);
  EXPECT_TRUE(reader.overlay<overlay::Unsaved>());
  EXPECT_EQ(reader.diagnostics.lines.size(), 1u);
  std::filesystem::remove(dir.path() + "/tale.saves/quick.sav");
  reader.key(Key::enter);
  EXPECT_TRUE(reader.loop.ended);
  EXPECT_FALSE(file_bytes(quick()).empty());
}

TEST_F(Saves, MainMenuResetsTheStory) {
  Reader<MultilinearStory> reader{dir};
  reader.start();
  reader.right();
  reader.key(Key::down);
  reader.right();
  reader.left();
  reader.key(Key::escape);
  reader.key(Key::up);
  reader.key(Key::up);  // Main Menu
  reader.right();
  ASSERT_TRUE(reader.overlay<overlay::Unsaved>());
  EXPECT_EQ(std::get<overlay::Unsaved>(reader.player->current_overlay()).variant,
            UnsavedVariant::return_to_title);
  reader.key(Key::down);
  reader.key(Key::enter);  // "Return without Saving"
  EXPECT_TRUE(reader.overlay<overlay::None>());
  EXPECT_TRUE(reader.on<screen::Title>());
  EXPECT_EQ(reader.player->engine().aspect_values(), (std::vector<AspectValue>{0}));
  EXPECT_EQ(reader.background(), *parse_color("000"));
  EXPECT_FALSE(reader.player->unsaved());
}

}  // namespace
}  // namespace quillon

namespace quillon {
namespace {

// A story may bring its own slot files: a quick slot that is a link to another file makes
// Control+S fail with the save's message, the link and the file it leads to as they were.
TEST_F(Saves, AQuickSlotThatIsALinkIsNotWrittenThrough) {
  const std::string victim = dir.write("elsewhere/notes.txt", "the reader's own notes\n");
  dir.mkdir("tale.saves");
  ASSERT_EQ(::symlink(victim.c_str(), quick().c_str()), 0);
  Reader<MultilinearStory> reader{dir};
  reader.start();
  reader.right();
  reader.control_key('s');
  EXPECT_EQ(reader.diagnostics.lines,
            std::vector<std::string>{"Failed to create file: Is a symbolic link"});
  EXPECT_TRUE(reader.player->unsaved());
  EXPECT_EQ(file_bytes(victim), "the reader's own notes\n");
  EXPECT_TRUE(std::filesystem::is_symlink(quick()));
}

// Slots that are no saves offer no Continue; of two saves, one dated ahead of the clock does
// not win Continue over one the clock dated.
TEST_F(Saves, ContinueLoadsOnlyARealSaveDatedByTheClock) {
  {
    dir.mkdir("tale.saves/quick.sav");
    ASSERT_EQ(::mkfifo((dir.path() + "/tale.saves/1.sav").c_str(), 0600), 0);
    Reader<MultilinearStory> reader{dir};
    reader.start();
    EXPECT_NE(reader.title_items().front(), MenuItemKind::continue_game);
  }
  Reader<MultilinearStory> reader{dir};
  reader.start();
  reader.right();  // New: the first choice
  const auto save_into = [&](int slot) {
    reader.control_key('s', true);
    for (int i = 0; i < slot; ++i) reader.key(Key::down);
    reader.key(Key::enter);
  };
  save_into(3);
  reader.key(Key::down);
  reader.key(Key::down);
  reader.right();  // Right
  reader.left();   // into it
  save_into(2);
  ASSERT_TRUE(reader.diagnostics.lines.empty()) << reader.diagnostics.lines.front();
  // Slot 3, written first, is dated in the year 2200.
  const std::string ahead = dir.path() + "/tale.saves/3.sav";
  const timespec times[2] = {{7258118400, 0}, {7258118400, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, ahead.c_str(), times, 0), 0);

  Reader<MultilinearStory> later{dir};
  later.start();
  ASSERT_EQ(later.title_items().front(), MenuItemKind::continue_game);
  later.right();  // Continue: slot 2
  ASSERT_TRUE(later.on<screen::Reading>());
  EXPECT_EQ(later.reading().event, 1u);
  later.control_key('o');
  const auto* list = std::get_if<overlay::LoadList>(&later.player->current_overlay());
  ASSERT_TRUE(list);
  EXPECT_EQ(format_slot_time(list->slots[3].modified), "2200-01-01 00:00");
}

}  // namespace
}  // namespace quillon
