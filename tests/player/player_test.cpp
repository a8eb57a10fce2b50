// The player driven as the frame loop drives it: window events, ticks of 1/60 s and redraws, on
// small real stories loaded through the start-up. No window: every screen, selection, scene
// value and engine state is asserted directly.
#include "player/player.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "canvas/recording_canvas.hpp"
#include "support/player_reader.hpp"

namespace quillon {
namespace {

using test_support::file_bytes;
using test_support::write_road_story;
using test_support::write_story;

// Two dialogs in play order; the first changes the background on its second line and after
// its last block.
constexpr const char* kTwoDialogs =
    "# One\n"
    "Ann: Hello there.\n"
    "- Color:background 111\n"
    "Second line.\n"
    "\n"
    "Ben: Hi.\n"
    "- Color:background 222\n"
    "\n"
    "# Two\n"
    "Ann: Bye.\n";

struct PlainStory : ReaderTest<OrderedStory> {
  void SetUp() override { write_story(dir, "# Color\nbackground 000\n", kTwoDialogs); }
};

TEST_F(PlainStory, TitleMenuListsContinueOnlyWithASaveSlot) {
  reader.start();
  EXPECT_EQ(reader.title_items(), (std::vector{MenuItemKind::new_game, MenuItemKind::load_game,
                                               MenuItemKind::exit_title}));
  EXPECT_EQ(std::get<screen::Title>(reader.screen()).menu.selected, 0u);

  dir.write("tale.saves/3.sav", std::string(8, '\0') + '\0');
  Reader<OrderedStory> again{dir};
  again.start();
  EXPECT_EQ(again.title_items().front(), MenuItemKind::continue_game);
}

TEST_F(PlainStory, NewRevealsLetterByLetterWithLinePauses) {
  reader.start();
  reader.right();  // New
  ASSERT_TRUE(reader.on<screen::Reading>());
  EXPECT_EQ(reader.sounds.front(), InterfaceSound::confirm);
  EXPECT_TRUE(reader.reading().reveal.revealing);
  EXPECT_EQ(reader.reading().reveal.shown, 0u);
  reader.ticks(3);  // 0.05 s: one letter
  EXPECT_EQ(reader.reading().reveal.shown, 1u);
  reader.seconds(0.55f);  // "Hello there." is 12 letters, 0.6 s
  EXPECT_EQ(reader.reading().reveal.line, 1u);
  EXPECT_EQ(reader.sounds.back(), InterfaceSound::line);
  EXPECT_EQ(reader.background(), *parse_color("111"));  // line 1's change is applied at once
  // The 0.5 s pause after a line: nothing of the second line yet.
  reader.seconds(0.45f);
  EXPECT_EQ(reader.reading().reveal.shown, 0u);
  reader.seconds(0.1f);
  EXPECT_GT(reader.reading().reveal.shown, 0u);
}

TEST_F(PlainStory, AdvanceDuringRevealCompletesTheBlockThenMovesOn) {
  reader.start();
  reader.right();
  reader.ticks(2);
  reader.right();  // completes Ann's block: both lines' changes apply
  EXPECT_FALSE(reader.reading().reveal.revealing);
  EXPECT_EQ(reader.reading().block, 0u);
  EXPECT_EQ(reader.background(), *parse_color("111"));
  reader.right();  // Ben's block
  EXPECT_EQ(reader.reading().block, 1u);
  reader.right();
  reader.right();  // Ben's trailing change, then the dialog is left and the level cleared
  EXPECT_EQ(reader.reading().event, 1u);
  EXPECT_EQ(reader.background(), *parse_color("000"));
  reader.right();
  reader.right();
  EXPECT_TRUE(reader.on<screen::Ending>());
  EXPECT_FALSE(std::get<screen::Ending>(reader.screen()).menu.selected);
}

TEST_F(PlainStory, GoingBackUndoesChangesAndRevertsTheDialogBeingLeft) {
  reader.start();
  reader.right();
  reader.right();  // Ann complete
  reader.right();  // Ben
  reader.right();  // Ben complete: background 222
  EXPECT_EQ(reader.background(), *parse_color("222"));
  reader.left();  // back to Ann's block, complete: 111 again
  EXPECT_EQ(reader.reading().block, 0u);
  EXPECT_EQ(reader.background(), *parse_color("111"));
  reader.left();  // at the start of the first dialog: back to the title
  EXPECT_TRUE(reader.on<screen::Title>());
  EXPECT_EQ(reader.player->engine().position(), 0u);
  EXPECT_EQ(reader.background(), *parse_color("000"));

  // From the second dialog, going back enters the first at its end.
  reader.right();
  reader.skip_right();
  EXPECT_TRUE(reader.on<screen::Ending>());
  reader.left();
  EXPECT_EQ(reader.reading().event, 1u);
  reader.left();
  EXPECT_EQ(reader.reading().event, 0u);
  EXPECT_EQ(reader.reading().block, 1u);
  EXPECT_EQ(reader.player->engine().position(), 1u);
  EXPECT_EQ(reader.background(), *parse_color("222"));
}

TEST_F(PlainStory, DownHidesTheBoxAndStopsTheTimersUntilTheNextAdvance) {
  reader.start();
  reader.right();
  reader.key(Key::down);
  EXPECT_TRUE(reader.reading().box_hidden);
  reader.seconds(1);
  EXPECT_EQ(reader.reading().reveal.shown, 0u);
  reader.right();  // only shows the box again
  EXPECT_FALSE(reader.reading().box_hidden);
  EXPECT_TRUE(reader.reading().reveal.revealing);
  EXPECT_EQ(reader.reading().reveal.shown, 0u);
}

TEST_F(PlainStory, LeavingTheTitleEndsAtOnceWhileTheStoryAsksAboutUnsavedProgress) {
  // A quick save in the second dialog: nothing done on the title may write over it.
  const std::string saved = std::string("\x01\0\0\0\0\0\0\0\x04", 9) + std::string(16, '\0');
  dir.write("tale.saves/quick.sav", saved);
  const auto quick_save = [&] { return file_bytes(dir.path() + "/tale.saves/quick.sav"); };
  reader.start();
  reader.left();  // backward on the title is Exit
  EXPECT_TRUE(reader.loop.ended);
  EXPECT_TRUE(reader.overlay<overlay::None>());
  EXPECT_FALSE(reader.player->unsaved());

  Reader<OrderedStory> exit_item{dir};
  exit_item.start();
  exit_item.key(Key::down);
  exit_item.key(Key::down);   // Load: Continue is first
  exit_item.key(Key::right);  // the load list, and back with Escape
  ASSERT_TRUE(exit_item.overlay<overlay::LoadList>());
  exit_item.key(Key::escape);
  exit_item.key(Key::down);  // Exit
  exit_item.right();
  EXPECT_TRUE(exit_item.loop.ended);
  EXPECT_EQ(quick_save(), saved);

  // Past the title every advance sets the flag: the ending's Exit asks.
  Reader<OrderedStory> ending{dir};
  ending.start();
  ending.key(Key::down);  // New
  ending.right();
  ending.skip_right();
  ASSERT_TRUE(ending.on<screen::Ending>());
  ending.key(Key::up);  // none selected: the first, Restart; then round to Exit
  ending.key(Key::up);
  ending.right();
  ASSERT_TRUE(ending.overlay<overlay::Unsaved>());
  EXPECT_FALSE(ending.loop.ended);
  ending.key(Key::escape);
  EXPECT_TRUE(ending.overlay<overlay::None>());
  EXPECT_TRUE(ending.on<screen::Ending>());
  // Down twice moves to the last button; the unsaved dialog's steps are +1 and +2.
  ending.event(CloseRequested{});
  ending.key(Key::down);
  ending.key(Key::up);
  EXPECT_EQ(std::get<overlay::Unsaved>(ending.player->current_overlay()).selected,
            UnsavedButton::save);
  ending.key(Key::down);
  ending.key(Key::enter);  // "Exit without Saving"
  EXPECT_TRUE(ending.loop.ended);
  EXPECT_EQ(quick_save(), saved);
}

TEST_F(PlainStory, AutoModeAdvancesAfterTheAutoTimeDividedByTheSpeed) {
  for (const float speed : {1.0f, 2.0f}) {
    dir.write("tale.qlx", "# User\nauto-speed 1 2\n");
    dir.write("tale.usr", fmt::format("auto-speed {}\n", speed));
    Reader<OrderedStory> r{dir};
    r.start();
    r.right();
    r.right();  // Ann complete
    r.key(Key::space);
    ASSERT_TRUE(r.player->auto_mode());
    const float wait = 2 / speed;
    r.seconds(wait - 0.05f);
    EXPECT_EQ(r.reading().block, 0u) << speed;
    r.seconds(0.1f);
    EXPECT_EQ(r.reading().block, 1u) << speed;
  }
}

TEST_F(PlainStory, ZeroSizedWindowAndZeroSpeedNeverProduceNanOrHang) {
  dir.write("tale.qlx", "# User\nletter-speed 0 1\nline-speed 0 1\n");
  dir.write("tale.usr", "letter-speed 0\nline-speed 0\n");
  reader.start();
  reader.event(Resized{0, 720});
  EXPECT_EQ(reader.player->unit(), 0);
  reader.event(CursorMoved{10, 10});
  reader.event(CursorMoved{12, 10});  // hovers nothing: the title menu loses its selection
  reader.click();
  EXPECT_TRUE(reader.on<screen::Title>());
  reader.key(Key::down);
  reader.click();  // no toolbar to hit: an advance
  ASSERT_TRUE(reader.on<screen::Reading>());
  auto canvas = RecordingCanvas::create({0, 720});
  ASSERT_TRUE(canvas);
  reader.player->draw(*canvas);
  EXPECT_TRUE(canvas->calls().empty());
  reader.seconds(5);  // a letter speed of 0: the reveal waits for the reader
  EXPECT_EQ(reader.reading().reveal.shown, 0u);
  EXPECT_FALSE(std::isnan(reader.reading().timer));
  reader.right();
  reader.right();
  EXPECT_EQ(reader.reading().block, 1u);
}

// ---------------------------------------------------------------------------------------------
// Choices, with a multilinear story: two events callable at the start.

constexpr const char* kForkDescription =
    "# Left\n"
    "road: start > left\n"
    "\n"
    "# Right\n"
    "road: start > right\n"
    "\n"
    "# Home\n"
    "road: left > home\n";

constexpr const char* kForkDialogs =
    "# Left\n"
    "Ann: Go left.\n"
    "- Color:background 333\n"
    "Really left.\n"
    "\n"
    "# Right\n"
    "Ben: Go right.\n"
    "\n"
    "# Home\n"
    "Ann: Home at last.\n";

struct ForkStory : ReaderTest<MultilinearStory> {
  void SetUp() override {
    write_road_story(dir,
                     "# Color\nbackground 000\n# Aspect\n## road\n### left\nColor:foreground 0f0\n",
                     kForkDescription, kForkDialogs);
  }
  const screen::Choosing& choosing() const { return std::get<screen::Choosing>(reader.screen()); }
};

TEST_F(ForkStory, ForwardChoiceHighlightsThenContinuesFromTheSecondLine) {
  reader.start();
  reader.right();
  ASSERT_TRUE(reader.on<screen::Choosing>());
  ASSERT_EQ(choosing().entries.size(), 2u);
  EXPECT_EQ(choosing().entries[0].event, 0u);  // engine order: ascending events
  EXPECT_EQ(choosing().entries[1].event, 1u);
  EXPECT_FALSE(choosing().selected);
  reader.right();  // nothing selected: nothing happens
  EXPECT_TRUE(reader.on<screen::Choosing>());
  reader.key(Key::down);
  EXPECT_EQ(choosing().selected, 0u);
  reader.right();
  ASSERT_TRUE(reader.on<screen::Selecting>());
  EXPECT_EQ(reader.sounds.back(), InterfaceSound::choose);
  reader.seconds(0.45f);
  EXPECT_TRUE(reader.on<screen::Selecting>());
  reader.seconds(0.1f);
  ASSERT_TRUE(reader.on<screen::Reading>());
  EXPECT_EQ(reader.reading().reveal.line, 1u);
  EXPECT_EQ(reader.background(), *parse_color("333"));
}

TEST_F(ForkStory, AdvanceDuringTheHighlightEntersAtOnceAndSelectSpeedShortensIt) {
  reader.start();
  reader.right();
  reader.key(Key::up);  // none selected: the first item
  reader.right();
  reader.ticks(1);
  reader.left();  // either direction enters the chosen dialog
  ASSERT_TRUE(reader.on<screen::Reading>());

  dir.write("tale.qlx",
            "# Path\nmultilinear tale.mld\naspects tale.aspects\n# User\nselect-speed 1 2\n");
  dir.write("tale.usr", "select-speed 2\n");
  Reader<MultilinearStory> fast{dir};
  fast.start();
  fast.right();
  fast.key(Key::down);
  fast.right();
  ASSERT_TRUE(fast.on<screen::Selecting>());
  EXPECT_EQ(fast.player->user_settings().value(UserSettingKind::select_speed), 2);
  fast.seconds(0.27f);
  EXPECT_TRUE(fast.on<screen::Reading>());
}

TEST_F(ForkStory, AspectSettingsFollowTheStoryBothWays) {
  reader.start();
  reader.right();
  reader.key(Key::down);
  reader.right();
  reader.ticks(1);
  const auto foreground = [&] {
    return reader.player->scene().color(ColorSlot{ColorArea::foreground}, "");
  };
  EXPECT_EQ(foreground(), *parse_color("0f0"));
  reader.left();  // enters the chosen dialog
  reader.left();  // back past its start: Left is reverted, the title
  ASSERT_TRUE(reader.on<screen::Title>());
  reader.ticks(1);
  EXPECT_EQ(foreground(), Color::from_rgba(0, 0, 0, 0));
}

TEST_F(ForkStory, GoingBackPastAChoiceOffersTheBackwardListWhenSeveralCanBeReverted) {
  reader.start();
  reader.right();
  reader.key(Key::down);
  reader.right();
  reader.left();  // into Left at block 0
  reader.right();
  reader.right();  // Left finished: Home is the only candidate
  ASSERT_TRUE(reader.on<screen::Reading>());
  EXPECT_EQ(reader.reading().event, 2u);
  reader.left();  // Home reverted: back to Left at its end
  EXPECT_EQ(reader.reading().event, 0u);
  reader.left();  // Left reverted: nothing revertable, the title
  EXPECT_TRUE(reader.on<screen::Title>());
  EXPECT_EQ(reader.player->engine().aspect_values(), (std::vector<AspectValue>{0}));
}

TEST_F(ForkStory, ControlRightSkipsToTheNextChoiceOrTheEnding) {
  reader.start();
  reader.modifiers.control = true;
  reader.right();  // New with skip: stops at the first choice
  reader.modifiers.control = false;
  ASSERT_TRUE(reader.on<screen::Choosing>());
  reader.key(Key::down);
  reader.skip_right();  // chosen with skip: Left and Home are passed, the ending
  EXPECT_TRUE(reader.on<screen::Ending>());
  EXPECT_EQ(reader.background(), *parse_color("000"));
}

TEST_F(ForkStory, HoverSelectsAndClearsAndAClickActsOnTheHoveredEntry) {
  reader.start();
  reader.right();
  const LayoutBox second = choosing().entries[1].box;
  reader.point_at(second.hor, second.ver);
  EXPECT_EQ(choosing().selected, 1u);
  reader.point_at(second.hor + second.width, second.ver);
  EXPECT_FALSE(choosing().selected);
  reader.point_at(second.hor + second.width / 2, second.ver - second.height / 2);  // edge
  EXPECT_EQ(choosing().selected, 1u);
  reader.click();
  ASSERT_TRUE(reader.on<screen::Selecting>());
  EXPECT_EQ(std::get<screen::Selecting>(reader.screen()).event, 1u);
}

TEST(Player, EventsWithoutDialogsEndTheStory) {
  test_support::TempDir dir;
  dir.write("tale.qlx", "# Path\nmultilinear tale.mld\naspects tale.aspects\n");
  dir.write("tale.aspects", "door: shut\n");
  dir.write("tale.mld", "# Open\ndoor: shut > open\n");
  dir.write("tale.pk", "# Elsewhere\nAnn: Not the event's dialog.\n");
  Reader<MultilinearStory> reader{dir};
  reader.start();
  reader.right();
  EXPECT_TRUE(reader.on<screen::Ending>());
  EXPECT_EQ(reader.player->engine().aspect_values(), (std::vector<AspectValue>{0}));
}

TEST(Player, PauseMenuOpensWithEscapeAndLeavesWithoutCharactersOrSettings) {
  test_support::TempDir dir;
  write_story(dir, "", kTwoDialogs);
  Reader<OrderedStory> reader{dir};
  reader.start();
  reader.key(Key::escape);
  ASSERT_TRUE(reader.overlay<overlay::PauseMenu>());
  EXPECT_EQ(reader.sounds.back(), InterfaceSound::pause_noise);
  const auto& pause = std::get<overlay::PauseMenu>(reader.player->current_overlay());
  std::vector<MenuItemKind> kinds;
  for (const MenuItem& item : pause.menu.items) kinds.push_back(item.kind);
  EXPECT_EQ(kinds, (std::vector{MenuItemKind::resume, MenuItemKind::history,
                                MenuItemKind::save_game, MenuItemKind::load_from_pause,
                                MenuItemKind::main_menu, MenuItemKind::exit_pause}));
  reader.seconds(1);  // time stands still under an overlay
  reader.right();     // Resume
  EXPECT_TRUE(reader.overlay<overlay::None>());
  reader.key(Key::escape);
  reader.key(Key::up);  // wraps to Exit
  reader.right();
  EXPECT_TRUE(reader.loop.ended);  // nothing unsaved: the program ends
}

}  // namespace
}  // namespace quillon
