// The reading history through the player: the entries reading and going back leave, the list
// that PageUp and the pause menu open, going back to an entry through the choices taken, and
// the history file beside each slot.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/little_endian.hpp"
#include "support/player_reader.hpp"

namespace quillon {
namespace {

using test_support::file_bytes;
using test_support::le32;
using test_support::le64;
using test_support::write_road_story;
using test_support::write_story;

std::vector<HistoryEntry> entries_of(const PlayerBase& player) {
  return {player.history().entries().begin(), player.history().entries().end()};
}

std::string history_file(const std::vector<HistoryEntry>& entries) {
  std::string bytes = le32(static_cast<std::uint32_t>(entries.size()));
  for (const HistoryEntry& entry : entries) bytes += le64(entry.event) + le64(entry.block);
  return bytes;
}

template <typename E>
const overlay::History& history_list(const Reader<E>& reader) {
  return std::get<overlay::History>(reader.player->current_overlay());
}

// Reads on with Right until the story shows the block complete.
template <typename E>
void read_to(Reader<E>& reader, EventId event, std::size_t block) {
  for (int step = 0; step < 20; ++step) {
    if (reader.template on<screen::Reading>() && reader.reading().event == event &&
        reader.reading().block == block && !reader.reading().reveal.revealing) {
      return;
    }
    reader.right();
  }
  FAIL() << "never reached " << event << "/" << block;
}

// Three dialogs one after the other; the first changes the background on its second line and
// after its last block.
constexpr const char* kThreeDialogs =
    "# One\n"
    "Ann: Hello there.\n"
    "- Color:background 111\n"
    "Second line.\n"
    "\n"
    "Ben: Hi.\n"
    "- Color:background 222\n"
    "\n"
    "# Two\n"
    "Ann: Bye.\n"
    "\n"
    "# Three\n"
    "The end.\n";

struct PlainHistory : ReaderTest<OrderedStory> {
  void SetUp() override {
    write_story(dir, "# Color\nbackground 000\n", kThreeDialogs);
    reader.start();
  }
};

TEST_F(PlainHistory, ReadingAddsBlocksAndGoingBackTakesThemAway) {
  reader.right();  // New: the first block, still revealing
  EXPECT_EQ(entries_of(*reader.player), (std::vector<HistoryEntry>{{0, 0}}));
  reader.right();  // completing a block adds nothing
  EXPECT_EQ(reader.player->history().size(), 1u);
  read_to(reader, 1, 0);
  EXPECT_EQ(entries_of(*reader.player), (std::vector<HistoryEntry>{{0, 0}, {0, 1}, {1, 0}}));
  reader.left();  // out of dialog Two: One's last block again
  EXPECT_EQ(entries_of(*reader.player), (std::vector<HistoryEntry>{{0, 0}, {0, 1}}));
  reader.left();
  EXPECT_EQ(entries_of(*reader.player), (std::vector<HistoryEntry>{{0, 0}}));
  reader.left();  // the title
  EXPECT_TRUE(reader.on<screen::Title>());
  EXPECT_TRUE(reader.player->history().empty());

  // A skip passes whole dialogs: their blocks are all in the history, the way back leads
  // through them.
  reader.skip_right();
  EXPECT_TRUE(reader.on<screen::Ending>());
  const std::vector<HistoryEntry> all{{0, 0}, {0, 1}, {1, 0}, {2, 0}};
  EXPECT_EQ(entries_of(*reader.player), all);
  reader.left();  // from the ending into the last dialog, at its end: the latest entry
  EXPECT_EQ(entries_of(*reader.player), all);
  reader.modifiers.control = true;
  reader.left();  // a skip back to the title
  reader.modifiers.control = false;
  EXPECT_TRUE(reader.on<screen::Title>());
  EXPECT_TRUE(reader.player->history().empty());
}

TEST_F(PlainHistory, PageUpAndThePauseMenuOpenTheListOnTheLatestBlock) {
  read_to(reader, 1, 0);
  reader.key(Key::page_up);
  ASSERT_TRUE(reader.overlay<overlay::History>());
  const overlay::History& list = history_list(reader);
  ASSERT_EQ(list.rows.size(), 3u);
  EXPECT_EQ(list.selected, 2u);
  EXPECT_EQ(list.rows[0].name, "Ann");
  EXPECT_EQ(list.rows[0].block.lines.size(), 2u);
  EXPECT_EQ(list.rows[0].block.lines[1].text, "Second line.");
  EXPECT_TRUE(list.rows[0].open);
  reader.key(Key::escape);
  EXPECT_TRUE(reader.overlay<overlay::None>());
  EXPECT_EQ(reader.sounds.back(), InterfaceSound::back);

  reader.key(Key::escape);
  reader.key(Key::down);  // History, right after Resume
  reader.right();
  ASSERT_TRUE(reader.overlay<overlay::History>());
  EXPECT_EQ(history_list(reader).selected, 2u);
  reader.event(WheelTurned{1});  // up: the row before
  EXPECT_EQ(history_list(reader).selected, 1u);
  reader.event(WheelTurned{-1});
  reader.key(Key::page_down);  // past the end: closed
  EXPECT_TRUE(reader.overlay<overlay::None>());
}

// Going back to an entry lands where going back one block at a time lands: the same screen,
// the same story state and the same scene.
TEST_F(PlainHistory, AnEntryIsReachedAsGoingBackBlockByBlockReachesIt) {
  test_support::TempDir other_dir;
  write_story(other_dir, "# Color\nbackground 000\n", kThreeDialogs);
  Reader<OrderedStory> stepping{other_dir};
  stepping.start();
  read_to(stepping, 2, 0);
  read_to(reader, 2, 0);

  reader.key(Key::page_up);
  reader.key(Key::up);
  reader.key(Key::up);
  EXPECT_EQ(history_list(reader).selected, 1u);
  reader.key(Key::enter);
  EXPECT_TRUE(reader.overlay<overlay::None>());
  EXPECT_EQ(reader.sounds.back(), InterfaceSound::return_back);
  stepping.left();
  stepping.left();
  ASSERT_TRUE(reader.on<screen::Reading>());
  EXPECT_EQ(reader.screen(), stepping.screen());
  EXPECT_EQ(reader.reading().block, 1u);
  EXPECT_EQ(reader.player->engine().position(), stepping.player->engine().position());
  EXPECT_EQ(reader.background(), *parse_color("222"));
  EXPECT_EQ(entries_of(*reader.player), entries_of(*stepping.player));
  EXPECT_TRUE(reader.player->unsaved());

  // The latest entry is the block shown: going back to it changes nothing.
  reader.control_key('s');
  reader.key(Key::page_up);
  reader.right();
  EXPECT_EQ(reader.screen(), stepping.screen());
  EXPECT_FALSE(reader.player->unsaved());
}

// A story whose two ways meet again: Left or Right, then home by the way taken, then a rest.
// Going back from the rest offers both ways home in a choice list; the history goes the way
// that was read.
struct BranchingHistory : ::testing::Test {
  test_support::TempDir dir;
  void SetUp() override {
    write_road_story(dir, "# Color\nbackground 000\n",
                     "# Left\nroad: start > left\n\n# Right\nroad: start > right\n\n"
                     "# HomeLeft\nroad: left > home\n\n# HomeRight\nroad: right > home\n\n"
                     "# Rest\nroad: home > rest\n",
                     "# Left\nAnn: Go left.\n- Color:background 333\nReally left.\n\n"
                     "Ann: Still left.\n- Color:background 444\n\n"
                     "# Right\nBen: Go right.\n\n"
                     "# HomeLeft\nAnn: Home from the left.\n\n"
                     "# HomeRight\nBen: Home from the right.\n\n"
                     "# Rest\nAnn: A rest at last.\n");
  }
  // From the title: New, the Left way, home and the rest, each block completed.
  static void read_left_to_rest(Reader<MultilinearStory>& reader) {
    reader.right();         // New: the choice list
    reader.key(Key::down);  // Left
    reader.right();
    for (int i = 0; i < 7; ++i) reader.right();
    ASSERT_TRUE(reader.on<screen::Reading>());
    ASSERT_EQ(reader.reading().event, kRest);
    reader.right();  // complete
  }
  static constexpr EventId kLeft = 0;
  static constexpr EventId kHomeLeft = 2;
  static constexpr EventId kHomeRight = 3;
  static constexpr EventId kRest = 4;
  static constexpr AspectValue kAtLeft = 1;
  static constexpr AspectValue kAtHome = 3;
  static constexpr AspectValue kAtRest = 4;
  const std::vector<HistoryEntry> read_left{{kLeft, 0}, {kLeft, 1}, {kHomeLeft, 0}, {kRest, 0}};
};

TEST_F(BranchingHistory, GoingBackToAnEntryTakesTheWayThatWasRead) {
  Reader<MultilinearStory> reader{dir};
  reader.start();
  read_left_to_rest(reader);
  EXPECT_EQ(entries_of(*reader.player), read_left);

  // Block by block, the step back from the rest is a choice list of both ways home.
  Reader<MultilinearStory> stepping{dir};
  stepping.start();
  read_left_to_rest(stepping);
  stepping.left();
  ASSERT_TRUE(stepping.on<screen::Choosing>());
  EXPECT_EQ(std::get<screen::Choosing>(stepping.screen()).entries.size(), 2u);
  stepping.key(Key::down);  // HomeLeft, the way that was read
  stepping.left();
  stepping.left();  // out of HomeLeft: Left at its end
  ASSERT_TRUE(stepping.on<screen::Reading>());

  reader.key(Key::page_up);
  EXPECT_TRUE(history_list(reader).rows[1].open);
  reader.key(Key::up);
  reader.key(Key::up);
  reader.right();
  ASSERT_TRUE(reader.on<screen::Reading>());
  EXPECT_EQ(reader.screen(), stepping.screen());
  EXPECT_EQ(reader.reading().event, kLeft);
  EXPECT_EQ(reader.reading().block, 1u);
  EXPECT_EQ(reader.player->engine().aspect_values(), (std::vector<AspectValue>{kAtLeft}));
  EXPECT_EQ(reader.background(), *parse_color("444"));
  EXPECT_EQ(entries_of(*reader.player), (std::vector<HistoryEntry>{{kLeft, 0}, {kLeft, 1}}));
  // On from there, the story goes home the Left way again.
  reader.right();
  EXPECT_EQ(reader.reading().event, kHomeLeft);
}

TEST_F(BranchingHistory, AChoiceTakenWithASkipIsPassedWhole) {
  Reader<MultilinearStory> reader{dir};
  reader.start();
  reader.right();
  reader.key(Key::down);
  reader.skip_right();  // Left, home and the rest, none of them shown
  EXPECT_TRUE(reader.on<screen::Ending>());
  EXPECT_EQ(entries_of(*reader.player), read_left);
  // From the ending, the way back leads into the rest at its end, and on through the choice.
  reader.key(Key::page_up);
  reader.frame();            // the history list lays out the rows that fit
  reader.key(Key::page_up);  // a page up: the oldest entry
  EXPECT_EQ(history_list(reader).selected, 0u);
  reader.key(Key::enter);
  ASSERT_TRUE(reader.on<screen::Reading>());
  EXPECT_EQ(reader.reading().event, kLeft);
  EXPECT_EQ(reader.reading().block, 0u);
  EXPECT_EQ(reader.background(), *parse_color("333"));
}

TEST_F(BranchingHistory, TheHistoryIsSavedBesideTheSlotAndLoadedWithIt) {
  Reader<MultilinearStory> first{dir};
  first.start();
  read_left_to_rest(first);
  first.control_key('s');
  const std::string saves = dir.path() + "/tale.saves/";
  // The slot's bytes are as they always were; the history is a file of its own.
  EXPECT_EQ(file_bytes(saves + "quick.sav"),
            le32(1) + le64(kAtRest) + '\x04' + le64(kRest) + le64(0));
  EXPECT_EQ(file_bytes(saves + "quick.history"), history_file(read_left));

  Reader<MultilinearStory> second{dir};
  second.start();
  second.control_key('o', true);
  ASSERT_TRUE(second.on<screen::Reading>());
  EXPECT_EQ(entries_of(*second.player), read_left);
  EXPECT_TRUE(second.diagnostics.lines.empty());
  // The way back after the load is the way that was read before the save.
  second.key(Key::page_up);
  second.key(Key::up);
  second.key(Key::up);
  second.key(Key::enter);
  EXPECT_EQ(second.reading().event, kLeft);
  EXPECT_EQ(second.player->engine().aspect_values(), (std::vector<AspectValue>{kAtLeft}));

  // A save into a numbered slot from the save list has its own history file.
  second.control_key('s', true);
  second.key(Key::down);  // Slot 1
  second.key(Key::enter);
  EXPECT_EQ(file_bytes(saves + "1.history"), history_file({{kLeft, 0}, {kLeft, 1}}));

  // Main Menu starts the story over without a history; a save at the title writes that.
  second.key(Key::escape);
  second.key(Key::up);
  second.key(Key::up);  // Main Menu (nothing unsaved since the save)
  second.right();
  ASSERT_TRUE(second.on<screen::Title>());
  EXPECT_TRUE(second.player->history().empty());
  second.control_key('s');
  EXPECT_EQ(file_bytes(saves + "quick.history"), le32(0));
}

TEST_F(BranchingHistory, RestartClearsTheHistory) {
  Reader<MultilinearStory> reader{dir};
  reader.start();
  reader.right();
  reader.key(Key::down);
  reader.skip_right();
  ASSERT_TRUE(reader.on<screen::Ending>());
  reader.key(Key::down);  // Restart
  reader.right();
  ASSERT_TRUE(reader.on<screen::Title>());
  EXPECT_TRUE(reader.player->history().empty());
}

// A save at the rest, beside a history file that is missing, damaged or not a way to the
// saved block: the load restores the story and the screen, with no history.
TEST_F(BranchingHistory, AHistoryFileThatCannotBeUsedLeavesTheLoadWhole) {
  const std::string slot = le32(1) + le64(kAtRest) + '\x04' + le64(kRest) + le64(0);
  const struct {
    std::optional<std::string> history;
    std::vector<std::string> lines;
  } cases[] = {
      {std::nullopt, {}},
      {history_file(read_left).substr(0, 30),
       {"Failed to read history: failed to fill whole buffer"}},
      {history_file(read_left) + "\n", {"Failed to read history: Invalid history"}},
      {history_file({{9, 0}, {kRest, 0}}), {"Failed to read history: Invalid history"}},
      {history_file({{kLeft, 0}, {kHomeLeft, 0}, {kRest, 0}}),
       {"Failed to read history: Invalid history"}},
      // A history of another save: it does not end at the saved block.
      {history_file({{kLeft, 0}, {kLeft, 1}}), {"Failed to read history: Invalid history"}},
  };
  for (const auto& c : cases) {
    dir.write("tale.saves/quick.sav", slot);
    std::filesystem::remove(dir.path() + "/tale.saves/quick.history");
    if (c.history) dir.write("tale.saves/quick.history", *c.history);
    Reader<MultilinearStory> reader{dir};
    reader.start();
    reader.control_key('o', true);
    ASSERT_TRUE(reader.on<screen::Reading>());
    EXPECT_EQ(reader.reading().event, kRest);
    EXPECT_EQ(reader.player->engine().aspect_values(), (std::vector<AspectValue>{kAtRest}));
    EXPECT_FALSE(reader.player->unsaved());
    EXPECT_TRUE(reader.player->history().empty());
    EXPECT_EQ(reader.diagnostics.lines, c.lines);
    // Going back still works block by block, without a history to follow.
    reader.left();
    EXPECT_TRUE(reader.on<screen::Choosing>());
  }
}

// A history that leads home the Right way, though the story went there by the Left (a file
// that does not belong to the save it sits beside, or a story changed since): the way back
// through Right is open, and it is closed before it, where the story cannot go.
TEST_F(BranchingHistory, AnEntryTheStoryCannotGoBackToIsClosed) {
  dir.write("tale.saves/quick.sav", le32(1) + le64(kAtRest) + '\x04' + le64(kRest) + le64(0));
  dir.write("tale.saves/quick.history",
            history_file({{kLeft, 0}, {kLeft, 1}, {kHomeRight, 0}, {kRest, 0}}));
  Reader<MultilinearStory> reader{dir};
  reader.start();
  reader.control_key('o', true);
  reader.key(Key::page_up);
  const overlay::History& list = history_list(reader);
  ASSERT_EQ(list.rows.size(), 4u);
  EXPECT_EQ((std::vector<bool>{list.rows[0].open, list.rows[1].open, list.rows[2].open,
                               list.rows[3].open}),
            (std::vector<bool>{false, false, true, true}));
  reader.key(Key::up);
  reader.key(Key::up);
  reader.sounds.clear();
  reader.key(Key::enter);  // closed: nothing happens
  EXPECT_TRUE(reader.overlay<overlay::History>());
  EXPECT_TRUE(reader.sounds.empty());
  reader.key(Key::down);
  reader.key(Key::enter);
  ASSERT_TRUE(reader.on<screen::Reading>());
  EXPECT_EQ(reader.reading().event, kHomeRight);
  EXPECT_EQ(reader.player->engine().aspect_values(), (std::vector<AspectValue>{kAtHome}));
}

}  // namespace
}  // namespace quillon
