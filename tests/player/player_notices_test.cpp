// The notices a player posts: what a quick save, a quick load and a failed save or load tell
// the reader at the top of the view, how long each stays, how they stack and fade, that they
// time out under an open menu too, and that they keep clear of the dialog box.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "canvas/recording_canvas.hpp"
#include "support/player_reader.hpp"

namespace quillon {
namespace {

constexpr const char* kDialogs =
    "# One\n"
    "Ann: Hello there.\n"
    "\n"
    "# Two\n"
    "Ann: Bye.\n";

struct Notices : ReaderTest<OrderedStory> {
  RecordingCanvas canvas = *RecordingCanvas::create({1280, 720});

  void SetUp() override { test_support::write_story(dir, "# Color\nbackground 000\n", kDialogs); }
  std::vector<std::string> texts() const {
    std::vector<std::string> out;
    for (const Notice& notice : reader.player->notices().shown()) out.push_back(notice.text);
    return out;
  }
  // The texts drawn for the notices in one frame, in drawing order, with where they were drawn.
  std::vector<recorded::Text> drawn_notices() {
    canvas.take_calls();
    reader.player->draw(canvas);
    std::vector<recorded::Text> drawn;
    for (const recorded::Text& text : canvas.calls_of<recorded::Text>()) {
      for (const Notice& notice : reader.player->notices().shown()) {
        if (text.text == notice.text) {
          drawn.push_back(text);
          break;
        }
      }
    }
    return drawn;
  }
};

TEST_F(Notices, AQuickSaveStaysTwoSecondsAtTheTopAndFadesOutOverTheLastHalf) {
  reader.start();
  reader.right();  // One
  reader.control_key('s');
  ASSERT_EQ(texts(), std::vector<std::string>{"Saved to Quick Save"});
  EXPECT_EQ(reader.sounds.back(), InterfaceSound::save);  // the sound as before

  auto drawn = drawn_notices();
  ASSERT_EQ(drawn.size(), 1u);
  EXPECT_EQ(drawn[0].style.color.a(), 255);
  EXPECT_LT(drawn[0].at.y, -360 + 40) << "in the top half unit of the view";

  reader.seconds(1.75f);  // half way through the fade
  drawn = drawn_notices();
  ASSERT_EQ(drawn.size(), 1u);
  EXPECT_NEAR(drawn[0].style.color.a(), 128, 8);

  reader.seconds(0.3f);
  EXPECT_TRUE(texts().empty());
  EXPECT_TRUE(drawn_notices().empty());
}

// A second notice while the first is shown goes below it; under the pause menu they time out
// as on the story, and they are drawn over the menu.
TEST_F(Notices, NoticesStackAndTimeOutUnderAnOpenOverlay) {
  reader.start();
  reader.right();
  reader.control_key('s');
  reader.seconds(1);
  reader.control_key('o', true);  // quick load
  ASSERT_EQ(texts(), (std::vector<std::string>{"Saved to Quick Save", "Loaded Quick Save"}));
  auto drawn = drawn_notices();
  ASSERT_EQ(drawn.size(), 2u);
  EXPECT_GT(drawn[1].at.y, drawn[0].at.y + 20) << "the later notice below the earlier";

  reader.key(Key::escape);
  ASSERT_TRUE(reader.overlay<overlay::PauseMenu>());
  canvas.take_calls();
  reader.player->draw(canvas);
  const auto& calls = canvas.calls();
  std::size_t backdrop = calls.size(), notice = 0;
  for (std::size_t i = 0; i < calls.size(); ++i) {
    const auto* fill = std::get_if<recorded::FillRect>(&calls[i]);
    if (fill && fill->rect.width == 1280 && backdrop == calls.size()) backdrop = i;
    const auto* text = std::get_if<recorded::Text>(&calls[i]);
    if (text && text->text == "Loaded Quick Save") notice = i;
  }
  EXPECT_GT(notice, backdrop) << "the notice over the menu's backdrop";

  reader.seconds(1.1f);
  EXPECT_EQ(texts(), std::vector<std::string>{"Loaded Quick Save"});
  reader.seconds(1);
  EXPECT_TRUE(texts().empty());
  EXPECT_TRUE(reader.overlay<overlay::PauseMenu>());
}

TEST_F(Notices, ABurstKeepsTheLatestFour) {
  reader.start();
  reader.right();
  for (int i = 0; i < 6; ++i) {
    reader.player->notify("Notice " + std::to_string(i));
    reader.ticks(1);
  }
  EXPECT_EQ(texts(), (std::vector<std::string>{"Notice 2", "Notice 3", "Notice 4", "Notice 5"}));
}

// The failure's own message, as it goes to standard error too (and only once there).
TEST_F(Notices, AFailedSaveOrLoadShowsItsMessage) {
  reader.start();
  reader.right();
  reader.control_key('o', true);  // no quick save yet
  dir.mkdir("tale.saves/quick.sav");
  reader.control_key('s');
  const std::vector<std::string> expected{"Failed to open file: No such file or directory",
                                          "Failed to create file: Is a directory"};
  EXPECT_EQ(reader.diagnostics.lines, expected);
  EXPECT_EQ(texts(), expected);
  EXPECT_EQ(reader.sounds.back(), InterfaceSound::save);
}

// A dialog box at the top of the view: the notices go below it rather than over it.
TEST_F(Notices, NoticesKeepClearOfTheDialogBox) {
  dir.write("tale.qlx", "# Color\nbackground 000\n# Layout\n## Main\nver -3\n");
  reader.start();
  reader.right();
  reader.control_key('s');
  reader.player->notify("A second notice");
  // The box spans -4 to -2 units, its name tag reaching half a corner above it; a notice is
  // 0.4 units high, centred on its text.
  const float box_top = -4.125f * 80, box_bottom = -2.0f * 80, half = 0.2f * 80;
  auto drawn = drawn_notices();
  ASSERT_EQ(drawn.size(), 2u);
  for (const recorded::Text& text : drawn) {
    EXPECT_TRUE(text.at.y - half >= box_bottom || text.at.y + half <= box_top) << text.at.y;
  }
  // With the box hidden (Down) nothing is kept clear: the first notice is back at the top.
  reader.key(Key::down);
  drawn = drawn_notices();
  ASSERT_EQ(drawn.size(), 2u);
  EXPECT_LT(drawn[0].at.y, box_top);
}

}  // namespace
}  // namespace quillon
