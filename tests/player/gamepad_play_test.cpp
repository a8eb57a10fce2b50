// A game controller plays the story through the whole way a reader's presses take: SDL's
// controller events, the window's event translation, the frame loop (its modifier state) and
// the player. The controller is SDL's virtual one, in a real window under a private X server.
#include <SDL.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "player/player.hpp"
#include "shell/frame_loop.hpp"
#include "shell/sdl_window.hpp"
#include "shell/xvfb.hpp"
#include "support/player_reader.hpp"

namespace quillon {
namespace {

// The player under the frame loop with a script of controller moves: step k runs at the k-th
// redraw, when the events of the step before have been polled and handled.
class Scripted final : public FrameClient {
 public:
  Scripted(FrameClient& player, std::vector<std::function<void()>> steps)
      : player_(player), steps_(std::move(steps)) {}
  void update(float dt) override { player_.update(dt); }
  void handle_event(const WindowEvent& event, LoopControl& loop, const Modifiers& m) override {
    loop_ = &loop;
    player_.handle_event(event, loop, m);
  }
  void draw(Canvas& canvas) override {
    player_.draw(canvas);
    if (draws_ < steps_.size()) {
      steps_[draws_++]();
    } else if (loop_ != nullptr) {
      loop_->end_loop();
    }
  }

 private:
  FrameClient& player_;
  std::vector<std::function<void()>> steps_;
  std::size_t draws_ = 0;
  LoopControl* loop_ = nullptr;
};

TEST(GamepadPlay, AForwardBBackStartPausesAndAShoulderSkips) {
  test_support::Xvfb xvfb;
  ASSERT_FALSE(xvfb.display().empty()) << "Xvfb did not start";
  xvfb.run("xdotool mousemove 0 0");  // away from the window and its menu
  ::setenv("DISPLAY", xvfb.display().c_str(), 1);
  ::unsetenv("WAYLAND_DISPLAY");
  SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
  // No window manager gives the window the keyboard focus here, and SDL keeps controllers from
  // windows without it (as a reader's other programs are kept from the story's controller).
  SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
  ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();

  test_support::TempDir dir;
  test_support::write_story(dir, "", "# One\nAnn: Hello there.\n\n# Two\nBen: Bye.\n");
  Reader<OrderedStory> reader{dir};
  reader.start();
  {
    ShellOptions options;
    options.width = 640;
    options.height = 360;
    CollectedDiagnostics diagnostics;
    std::unique_ptr<SdlWindow> window = SdlWindow::open(options, diagnostics);
    ASSERT_NE(window, nullptr) << (diagnostics.lines.empty() ? "" : diagnostics.lines[0]);

    const int device = SDL_JoystickAttachVirtual(
        SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX, SDL_CONTROLLER_BUTTON_MAX, 0);
    ASSERT_GE(device, 0) << SDL_GetError();
    SDL_Joystick* joystick = SDL_JoystickOpen(device);
    ASSERT_NE(joystick, nullptr) << SDL_GetError();

    std::vector<std::string> seen;
    const auto look = [&] {
      const Overlay& open = reader.player->current_overlay();
      if (std::holds_alternative<overlay::PauseMenu>(open)) return seen.emplace_back("pause");
      if (reader.on<screen::Reading>()) return seen.emplace_back("reading");
      if (reader.on<screen::Title>()) return seen.emplace_back("title");
      if (reader.on<screen::Ending>()) return seen.emplace_back("ending");
      return seen.emplace_back("other");
    };
    std::vector<std::function<void()>> steps(10, [] {});  // the window comes up
    for (auto button : {SDL_CONTROLLER_BUTTON_A, SDL_CONTROLLER_BUTTON_B,
                        SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, SDL_CONTROLLER_BUTTON_START}) {
      steps.emplace_back([=] { SDL_JoystickSetVirtualButton(joystick, button, 1); });
      steps.emplace_back([=] { SDL_JoystickSetVirtualButton(joystick, button, 0); });
      steps.emplace_back([&] { look(); });
    }
    Scripted client(*reader.player, std::move(steps));
    SteadyClock clock;
    FrameLoop loop(client, clock);
    EXPECT_EQ(loop.run([&]() -> std::unique_ptr<WindowSurface> { return std::move(window); }), 0);
    // A is Right: New. B is Left: back from the first block to the title. The right shoulder is
    // Control+Right: a skip through both dialogs to the ending. Start is Escape.
    EXPECT_EQ(seen, (std::vector<std::string>{"reading", "title", "ending", "pause"}));
    SDL_JoystickClose(joystick);
  }
  SDL_Quit();
}

}  // namespace
}  // namespace quillon
