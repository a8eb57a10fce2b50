// When the player tells the frame loop that updates can wait: every timer that changes what is
// drawn asks for its update, and the updates it says can wait change nothing at all.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "canvas/recording_canvas.hpp"
#include "player/player.hpp"
#include "player/screens/toolbar.hpp"
#include "shell/frame_loop.hpp"
#include "support/player_reader.hpp"

namespace quillon {
namespace {

using std::chrono::nanoseconds;

// The first dialog zooms the view once its block is shown; the second has two blocks.
constexpr const char* kStory =
    "# One\n"
    "Ann: Hello.\n"
    " Look.\n"
    "- Layout:View:zoom 1.5\n"
    "\n"
    "# Two\n"
    "Ben: Hi.\n"
    "\n"
    "Ann: Bye.\n";

struct PlayerWake : ReaderTest<OrderedStory> {
  std::optional<RecordingCanvas> canvas;

  void SetUp() override {
    test_support::write_story(dir, "# Timing\nletter 0.05\nline 1\nview 0.02\nauto-next 2\n",
                              kStory);
    auto created = RecordingCanvas::create({1280, 720});
    ASSERT_TRUE(created);
    canvas.emplace(std::move(*created));
    reader.start();
  }

  nanoseconds due() const { return reader.player->next_update_due(); }
  std::vector<DrawCall> frame() {
    canvas->take_calls();
    reader.player->draw(*canvas);
    return canvas->take_calls();
  }
  // Runs the updates the frame loop would sleep through (a minute of them when the player
  // waits for an event; else all but the last two before the one due, as timers sum in float)
  // and checks that they changed nothing: the same frame, no sound. Returns how many ran.
  int run_the_updates_that_can_wait() {
    const nanoseconds wait = due();
    const std::int64_t period = kFramePeriod.count();
    const int count = wait == kNoUpdateDue
                          ? 3600
                          : std::max(0, static_cast<int>((wait.count() + period - 1) / period - 2));
    const std::vector<DrawCall> before = frame();
    const std::size_t sounds = reader.sounds.size();
    reader.ticks(count);
    EXPECT_EQ(frame(), before) << count << " updates";
    EXPECT_EQ(reader.sounds.size(), sounds);
    return count;
  }
  // Ticks until the player next says that updates can wait; false if it never does.
  bool tick_until_updates_can_wait(int most = 1200) {
    for (int i = 0; i < most; ++i) {
      if (due() > nanoseconds{0}) return true;
      reader.ticks(1);
    }
    return false;
  }
};

TEST_F(PlayerWake, TheStillTitleWaitsForEventsAndAnEventGetsItsUpdate) {
  EXPECT_EQ(due(), nanoseconds{0}) << "the opening Resized is followed by an update";
  reader.ticks(1);
  EXPECT_EQ(due(), kNoUpdateDue);
  run_the_updates_that_can_wait();
  reader.point_at(7, 4);
  EXPECT_EQ(due(), nanoseconds{0});
  reader.ticks(1);
  EXPECT_EQ(due(), kNoUpdateDue);
}

// Through a dialog: the reveal wakes for each letter and for the end of each line's pause, the
// view while it glides, and a complete block waits for the reader; every wait is honest.
TEST_F(PlayerWake, TheRevealAndTheViewAskForTheirUpdatesAndTheWaitsChangeNothing) {
  reader.ticks(1);
  reader.right();  // New: "Hello." revealed a letter per 0.05 s
  reader.ticks(1);
  const nanoseconds letter = due();
  EXPECT_GT(letter, std::chrono::milliseconds(30));
  EXPECT_LE(letter, std::chrono::milliseconds(50));
  int waited = 0;
  for (int step = 0; step < 200; ++step) {
    ASSERT_TRUE(tick_until_updates_can_wait());
    if (due() == kNoUpdateDue) break;
    const int ran = run_the_updates_that_can_wait();
    // Too close to wait for: the loop ticks.
    if (ran == 0) reader.ticks(1);
    waited += ran;
  }
  EXPECT_GT(waited, 30) << "most of the line pause waited";
  // The whole block is shown and the view has settled on the zoom.
  EXPECT_FALSE(reader.reading().reveal.revealing);
  EXPECT_NEAR(reader.player->view().zoom, 1.5f, 1e-5);
  EXPECT_EQ(due(), kNoUpdateDue);
  run_the_updates_that_can_wait();
}

TEST_F(PlayerWake, AutoModeWakesForItsAdvanceAndAFlashForItsFade) {
  reader.ticks(1);
  reader.right();
  reader.right();  // the block complete; the view glides to the zoom after it
  ASSERT_TRUE(tick_until_updates_can_wait());
  EXPECT_EQ(due(), kNoUpdateDue);
  reader.key(Key::space);
  ASSERT_TRUE(reader.player->auto_mode());
  ASSERT_TRUE(tick_until_updates_can_wait());
  // Only the auto timer is left: two seconds, all but a few updates of them waited.
  const nanoseconds wait = due();
  EXPECT_GT(wait, std::chrono::milliseconds(1500));
  EXPECT_LE(wait, std::chrono::seconds(2));
  run_the_updates_that_can_wait();
  // The last updates before the advance.
  for (int tick = 0; tick < 3 && reader.reading().event == 0; ++tick) reader.ticks(1);
  ASSERT_TRUE(reader.on<screen::Reading>());
  EXPECT_EQ(reader.reading().event, 1u) << "auto mode moved on to the second dialog";
  // Its block revealed and the view back from the zoom, the auto timer runs again.
  ASSERT_TRUE(tick_until_updates_can_wait());
  ASSERT_FALSE(reader.reading().reveal.revealing);
  EXPECT_GT(due(), std::chrono::milliseconds(500));
  EXPECT_NE(due(), kNoUpdateDue);

  // A click on the Auto button switches auto mode off and flashes the button for 0.3 s.
  const ToolbarGeometry bar = toolbar_geometry(80, 9);
  const float auto_x = bar.left + (kAutoButton + 0.5f) * bar.button_width;
  reader.point_at(auto_x / 80, (bar.top + bar.button_height / 2) / 80);
  reader.click();
  ASSERT_FALSE(reader.player->auto_mode());
  for (int tick = 0; tick < 17; ++tick) {
    ASSERT_EQ(due(), nanoseconds{0}) << tick;
    reader.ticks(1);
  }
  ASSERT_TRUE(tick_until_updates_can_wait(3));
  EXPECT_EQ(due(), kNoUpdateDue);
  run_the_updates_that_can_wait();
}

// A notice stands still until its fade begins, fades with every update, and once it is gone the
// still screen waits for events again.
TEST_F(PlayerWake, ANoticeWakesForItsFade) {
  reader.ticks(1);
  reader.right();
  reader.right();  // the block complete
  ASSERT_TRUE(tick_until_updates_can_wait());
  ASSERT_EQ(due(), kNoUpdateDue);
  reader.control_key('s');
  ASSERT_EQ(reader.player->notices().shown().size(), 1u);
  ASSERT_TRUE(tick_until_updates_can_wait());
  EXPECT_GT(due(), std::chrono::milliseconds(1300));
  EXPECT_LE(due(), std::chrono::milliseconds(1500));
  run_the_updates_that_can_wait();
  while (due() != kNoUpdateDue && !reader.player->notices().shown().empty()) {
    EXPECT_LE(due(), std::chrono::milliseconds(17)) << "the fade moves";
    reader.ticks(1);
  }
  EXPECT_TRUE(reader.player->notices().shown().empty());
  EXPECT_EQ(due(), kNoUpdateDue);
}

}  // namespace
}  // namespace quillon
