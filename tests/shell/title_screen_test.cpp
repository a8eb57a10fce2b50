// The placeholder screen main shows until the player exists: background, centred title, and
// the end of the loop on a close request.
#include "shell/title_screen.hpp"

#include <gtest/gtest.h>

#include "canvas/recording_canvas.hpp"

namespace quillon {
namespace {

// Counts the requests to end instead of ending anything, so a test can tell none from one and one
// from several.
class CountingLoop final : public LoopControl {
 public:
  void end_loop() override { ++ends; }
  int ends = 0;
};

TEST(TitleScreenTest, DrawsTheTitleCentredAtTheViewSize) {
  auto canvas = RecordingCanvas::create({1920, 900});
  ASSERT_TRUE(canvas);
  const Color background = Color::from_rgba(10, 20, 30, 255);
  TitleScreen screen({.background = background,
                      .title = "The Ferryman",
                      .title_color = Color::from_rgba(250, 240, 230, 255),
                      .title_size = 1.5f,
                      .view_width = 16,
                      .view_height = 9});
  screen.draw(*canvas);
  // Stops the test here on a wrong count, since the two calls are indexed below: the background
  // first, then the title over it.
  ASSERT_EQ(canvas->calls().size(), 2u);
  EXPECT_EQ(std::get<recorded::Clear>(canvas->calls()[0]).color, background);
  const auto& title = std::get<recorded::Text>(canvas->calls()[1]);
  EXPECT_EQ(title.text, "The Ferryman");
  // Half of 1920 by 900, the middle of the canvas in pixels.
  EXPECT_EQ(title.at, (Point{960, 450}));
  // The window is wider than 16:9, so the height decides: 100 pixels per unit.
  EXPECT_FLOAT_EQ(title.style.size, 150);
  EXPECT_EQ(title.style.align, (TextAlign{HorizontalAlign::center, VerticalAlign::middle}));
}

TEST(TitleScreenTest, AnEmptyTitleDrawsOnlyTheBackground) {
  auto canvas = RecordingCanvas::create({640, 360});
  ASSERT_TRUE(canvas);
  TitleScreen screen({.title = ""});
  screen.draw(*canvas);
  // The one call is the clear, which is drawn whether or not there is a title.
  EXPECT_EQ(canvas->calls().size(), 1u);
}

TEST(TitleScreenTest, EndsTheLoopOnACloseRequestOnly) {
  TitleScreen screen({.title = "T"});
  CountingLoop loop;
  // Escape is among the events that must not end the loop.
  const KeyInput escape{.key = Key::escape, .text = {}, .pressed = true, .repeat = false};
  for (const WindowEvent& event : {WindowEvent(escape), WindowEvent(MouseInput{}),
                                   WindowEvent(Focused{false}), WindowEvent(Resized{1, 1})}) {
    screen.handle_event(event, loop, {});
  }
  // Checked before the close request is sent, so the single end counted afterwards can only come
  // from that request.
  EXPECT_EQ(loop.ends, 0);
  screen.handle_event(CloseRequested{}, loop, {});
  EXPECT_EQ(loop.ends, 1);
}

}  // namespace
}  // namespace quillon
