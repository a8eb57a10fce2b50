// Skipping with Control+Right and Control+Left: a skip ends in a story that loops, a skip
// through a long chain goes on over several updates, and any key, click or turn of the wheel
// stops it where it is.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "support/little_endian.hpp"
#include "support/player_reader.hpp"

namespace quillon {
namespace {

using test_support::le32;

// More updates than any skip here needs: a skip still going after them never ends.
constexpr int kDeadline = 1000;

void skip_left(Reader<PetriNetStory>& reader) {
  reader.modifiers.control = true;
  reader.left();
  reader.modifiers.control = false;
}

// Updates until the skip stops (or the deadline passes); the updates it took.
int updates_until_skip_stops(Reader<PetriNetStory>& reader) {
  int updates = 0;
  while (reader.player->skipping() && updates < kDeadline) {
    reader.ticks(1);
    ++updates;
  }
  return updates;
}

EventId reading_event(const Reader<PetriNetStory>& reader) {
  return reader.reading().event;
}

TEST(Skip, AStoryThatLoopsIsSkippedRoundOnceAndShownWhereItCameRound) {
  // Places [1, 0]; day takes the token from place 0 to place 1, night takes it back.
  test_support::TempDir dir;
  dir.write("tale.qlx", "# Path\nnet tale.net\nnames tale.names\n");
  dir.write("tale.net", test_support::le32_words({2, 1, 0, 2, 1, 1, 1, 0, 1, 0, 1, 1}));
  dir.write("tale.names", "day\nnight\n");
  dir.write("tale.pk", "# day\n- Color:background 111\nAnn: Morning.\n\n# night\nAnn: Dusk.\n");
  Reader<PetriNetStory> reader{dir};
  reader.start();
  reader.right();  // New: day
  ASSERT_EQ(reading_event(reader), 0u);
  reader.skip_right();
  EXPECT_LT(updates_until_skip_stops(reader), kDeadline);
  ASSERT_TRUE(reader.on<screen::Reading>());
  // Round through night and back to day, the dialog the skip started from, shown from its
  // start with its changes.
  EXPECT_EQ(reading_event(reader), 0u);
  EXPECT_EQ(reader.reading().block, 0u);
  EXPECT_EQ(reader.player->engine().state().calls()[0], 2u);
  EXPECT_EQ(reader.background(), *parse_color("111"));

  // Backwards the net goes round as well: both transitions can always be reverted.
  skip_left(reader);
  EXPECT_LT(updates_until_skip_stops(reader), kDeadline);
  ASSERT_TRUE(reader.on<screen::Reading>());
  EXPECT_EQ(reading_event(reader), 0u);
}

// A chain of `length` transitions, one dialog each, step0 to step<length - 1>.
void write_chain(const test_support::TempDir& dir, std::uint32_t length) {
  std::string net = le32(length + 1) + le32(1) + std::string(4 * length, '\0') + le32(length);
  std::string names, dialogs;
  for (std::uint32_t t = 0; t < length; ++t) {
    net += le32(1) + le32(t + 1) + le32(1) + le32(t);
    names += "step" + std::to_string(t) + "\n";
    dialogs += "# step" + std::to_string(t) + "\nAnn: Step " + std::to_string(t) + ".\n\n";
  }
  dir.write("tale.qlx", "# Path\nnet tale.net\nnames tale.names\n");
  dir.write("tale.net", net);
  dir.write("tale.names", names);
  dir.write("tale.pk", dialogs);
}

struct LongChain : ReaderTest<PetriNetStory> {
  static constexpr std::uint32_t kLength = 3 * kSkipDialogsPerUpdate + 10;
  void SetUp() override {
    write_chain(dir, kLength);
    reader.start();
    reader.right();  // New: step0
  }
};

TEST_F(LongChain, ASkipGoesOnOverSeveralUpdatesBothWays) {
  reader.skip_right();
  // The key took the first stretch of the chain only; the window is drawn meanwhile.
  ASSERT_TRUE(reader.player->skipping());
  ASSERT_TRUE(reader.on<screen::Reading>());
  EXPECT_EQ(reading_event(reader), kSkipDialogsPerUpdate);
  // The frame loop must not wait for events while the skip goes on.
  EXPECT_EQ(reader.player->next_update_due(), std::chrono::nanoseconds{0});
  const int forward = updates_until_skip_stops(reader);
  EXPECT_GE(forward, 3);
  EXPECT_LT(forward, kDeadline);
  EXPECT_TRUE(reader.on<screen::Ending>());
  EXPECT_EQ(reader.player->engine().state().calls()[kLength - 1], 1u);

  skip_left(reader);
  EXPECT_TRUE(reader.player->skipping());
  const int backward = updates_until_skip_stops(reader);
  EXPECT_GE(backward, 3);
  EXPECT_TRUE(reader.on<screen::Title>());
  EXPECT_EQ(reader.player->engine().state().calls()[0], 0u);
}

TEST_F(LongChain, AKeyAClickOrTheWheelStopsTheSkipAndDoesNothingElse) {
  const WindowEvent stops[] = {
      KeyInput{Key::space, " ", true, false},  // would turn auto mode on
      MouseInput{MouseButton::left, true},     // would advance
      WheelTurned{-1},                         // would advance
  };
  for (const WindowEvent& stop : stops) {
    reader.player->reset_story();
    reader.right();
    reader.skip_right();
    reader.ticks(1);
    ASSERT_TRUE(reader.player->skipping());
    // Held keys repeat, and releases come: neither stops the skip.
    reader.event(KeyInput{Key::right, "", true, true});
    reader.event(KeyInput{Key::right, "", false, false});
    ASSERT_TRUE(reader.player->skipping());
    const EventId reached = reading_event(reader);
    reader.event(stop);
    EXPECT_FALSE(reader.player->skipping()) << stop.index();
    reader.seconds(2);
    ASSERT_TRUE(reader.on<screen::Reading>()) << stop.index();
    EXPECT_EQ(reading_event(reader), reached) << stop.index();
    EXPECT_EQ(reader.reading().block, 0u) << stop.index();
    EXPECT_FALSE(reader.player->auto_mode()) << stop.index();
  }
  // A close request stops it too, and asks about the progress.
  reader.skip_right();
  reader.event(CloseRequested{});
  EXPECT_FALSE(reader.player->skipping());
  EXPECT_TRUE(reader.overlay<overlay::Unsaved>());
  const EventId asked_at = reading_event(reader);
  reader.ticks(10);
  EXPECT_EQ(reading_event(reader), asked_at);
}

}  // namespace
}  // namespace quillon
