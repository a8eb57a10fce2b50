// Game controllers as the keyboard: the buttons' keys (Control added around the shoulders),
// held directions repeating, the stick's dead zone, and controllers coming and going, all with
// a virtual controller of SDL's own, whose events come through SDL's event queue as a real
// controller's do.
#include "shell/gamepad_input.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <vector>

namespace quillon {
namespace {

using std::chrono::milliseconds;
using std::chrono::nanoseconds;

KeyInput press(Key key, bool repeat = false) {
  return {.key = key, .text = key == Key::space ? " " : "", .pressed = true, .repeat = repeat};
}
KeyInput release(Key key) {
  return {.key = key, .text = key == Key::space ? " " : "", .pressed = false, .repeat = false};
}

class GamepadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(SDL_Init(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
    attach();
  }
  void TearDown() override {
    gamepads_.reset();  // closes its controllers while SDL is up
    if (joystick_ != nullptr) SDL_JoystickClose(joystick_);
    SDL_Quit();
  }

  void attach() {
    device_ = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                        SDL_CONTROLLER_BUTTON_MAX, 0);
    ASSERT_GE(device_, 0) << SDL_GetError();
    ASSERT_TRUE(SDL_IsGameController(device_));
    // The test's own handle, to move the virtual controller's buttons and axes.
    joystick_ = SDL_JoystickOpen(device_);
    ASSERT_NE(joystick_, nullptr) << SDL_GetError();
    EXPECT_TRUE(pump().empty());  // the controller comes, and is opened
    EXPECT_EQ(gamepads_->open_count(), 1u);
  }

  // What the events SDL has queued by now stand for.
  std::vector<WindowEvent> pump(Modifiers keyboard = {}) {
    std::vector<WindowEvent> out;
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) {
      for (auto& translated : gamepads_->translate(event, keyboard, now_)) {
        out.push_back(std::move(translated));
      }
    }
    return out;
  }
  std::vector<WindowEvent> button(SDL_GameControllerButton which, bool down,
                                  Modifiers keyboard = {}) {
    SDL_JoystickSetVirtualButton(joystick_, which, down ? 1 : 0);
    return pump(keyboard);
  }
  std::vector<WindowEvent> stick(Sint16 x, Sint16 y) {
    SDL_JoystickSetVirtualAxis(joystick_, SDL_CONTROLLER_AXIS_LEFTX, x);
    SDL_JoystickSetVirtualAxis(joystick_, SDL_CONTROLLER_AXIS_LEFTY, y);
    return pump();
  }
  std::vector<WindowEvent> repeats_at(milliseconds at) {
    now_ = at;
    return gamepads_->repeats(now_);
  }

  std::unique_ptr<Gamepads> gamepads_ = std::make_unique<Gamepads>();
  int device_ = -1;
  SDL_Joystick* joystick_ = nullptr;
  nanoseconds now_{0};
};

TEST_F(GamepadTest, ButtonsAreTheStorysKeys) {
  const struct {
    SDL_GameControllerButton button;
    Key key;
  } plain[] = {
      {SDL_CONTROLLER_BUTTON_A, Key::right},          {SDL_CONTROLLER_BUTTON_B, Key::left},
      {SDL_CONTROLLER_BUTTON_START, Key::escape},     {SDL_CONTROLLER_BUTTON_X, Key::space},
      {SDL_CONTROLLER_BUTTON_Y, Key::down},           {SDL_CONTROLLER_BUTTON_DPAD_UP, Key::up},
      {SDL_CONTROLLER_BUTTON_DPAD_DOWN, Key::down},   {SDL_CONTROLLER_BUTTON_DPAD_LEFT, Key::left},
      {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, Key::right},
  };
  for (const auto& c : plain) {
    EXPECT_EQ(button(c.button, true), std::vector<WindowEvent>{press(c.key)}) << c.button;
    EXPECT_EQ(button(c.button, false), std::vector<WindowEvent>{release(c.key)}) << c.button;
  }
  // The rest stand for nothing.
  for (auto unused : {SDL_CONTROLLER_BUTTON_BACK, SDL_CONTROLLER_BUTTON_GUIDE,
                      SDL_CONTROLLER_BUTTON_LEFTSTICK, SDL_CONTROLLER_BUTTON_RIGHTSTICK}) {
    EXPECT_TRUE(button(unused, true).empty()) << unused;
    EXPECT_TRUE(button(unused, false).empty()) << unused;
  }
}

// The shoulders skip: their press comes with Control, added to what the keyboard holds and
// taken back at once, so the next key of the keyboard is read as before.
TEST_F(GamepadTest, ShouldersAreControlLeftAndRight) {
  const Modifiers none;
  const Modifiers control{.control = true};
  const Modifiers shift{.shift = true};
  const Modifiers shift_control{.shift = true, .control = true};
  EXPECT_EQ(button(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, true),
            (std::vector<WindowEvent>{ModifiersChanged{control}, press(Key::right),
                                      ModifiersChanged{none}}));
  EXPECT_EQ(button(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, false),
            std::vector<WindowEvent>{release(Key::right)});
  EXPECT_EQ(button(SDL_CONTROLLER_BUTTON_LEFTSHOULDER, true, shift),
            (std::vector<WindowEvent>{ModifiersChanged{shift_control}, press(Key::left),
                                      ModifiersChanged{shift}}));
  button(SDL_CONTROLLER_BUTTON_LEFTSHOULDER, false, shift);
  EXPECT_EQ(button(SDL_CONTROLLER_BUTTON_LEFTSHOULDER, true, control),
            std::vector<WindowEvent>{press(Key::left)});
}

TEST_F(GamepadTest, AHeldDirectionRepeatsAsAHeldKeyDoes) {
  EXPECT_EQ(button(SDL_CONTROLLER_BUTTON_DPAD_DOWN, true),
            std::vector<WindowEvent>{press(Key::down)});
  EXPECT_TRUE(repeats_at(milliseconds(399)).empty());
  EXPECT_EQ(repeats_at(milliseconds(400)), std::vector<WindowEvent>{press(Key::down, true)});
  EXPECT_TRUE(repeats_at(milliseconds(499)).empty());
  EXPECT_EQ(repeats_at(milliseconds(500)), std::vector<WindowEvent>{press(Key::down, true)});
  // Asked late, one repeat and not the ones missed; the next an interval later.
  EXPECT_EQ(repeats_at(milliseconds(2000)), std::vector<WindowEvent>{press(Key::down, true)});
  EXPECT_TRUE(repeats_at(milliseconds(2099)).empty());
  EXPECT_EQ(repeats_at(milliseconds(2100)).size(), 1u);
  // A button that is not a direction does not repeat, nor does the D-pad once let go.
  button(SDL_CONTROLLER_BUTTON_A, true);
  EXPECT_EQ(button(SDL_CONTROLLER_BUTTON_DPAD_DOWN, false),
            std::vector<WindowEvent>{release(Key::down)});
  EXPECT_TRUE(repeats_at(milliseconds(5000)).empty());
}

TEST(StickDirection, DeadZoneAndHysteresis) {
  constexpr Sint16 kFull = 32767;
  const auto part = [](float f) { return static_cast<Sint16>(f * kFull); };
  const struct {
    Sint16 x, y;
    std::optional<Key> held, expected;
  } cases[] = {
      {0, 0, std::nullopt, std::nullopt},
      {part(0.45f), 0, std::nullopt, std::nullopt},  // within the dead zone
      {part(0.55f), 0, std::nullopt, Key::right},
      {part(-0.55f), 0, std::nullopt, Key::left},
      {0, part(-0.55f), std::nullopt, Key::up},
      {0, -32768, std::nullopt, Key::up},
      {0, part(0.55f), std::nullopt, Key::down},
      {part(-0.6f), part(0.7f), std::nullopt, Key::down},  // the axis pushed furthest
      {part(0.4f), 0, Key::right, Key::right},             // held until below 0.35
      {part(0.3f), 0, Key::right, std::nullopt},
      {part(-0.4f), 0, Key::right, std::nullopt},  // the other side lets go
      {part(0.4f), part(0.45f), Key::right, Key::right},
      {part(0.2f), part(0.6f), Key::right, Key::down},  // pushed past the press elsewhere
  };
  for (const auto& c : cases) {
    EXPECT_EQ(stick_direction(c.x, c.y, c.held), c.expected) << c.x << "," << c.y;
  }
}

TEST_F(GamepadTest, TheStickPressesAndLetsGoOfArrowKeysAndRepeatsWhileHeld) {
  EXPECT_EQ(stick(30000, 0), std::vector<WindowEvent>{press(Key::right)});
  EXPECT_TRUE(stick(20000, 0).empty());
  EXPECT_EQ(repeats_at(milliseconds(400)), std::vector<WindowEvent>{press(Key::right, true)});
  EXPECT_EQ(stick(20000, -30000), (std::vector<WindowEvent>{release(Key::right), press(Key::up)}));
  EXPECT_EQ(stick(0, 0), std::vector<WindowEvent>{release(Key::up)});
  EXPECT_TRUE(repeats_at(milliseconds(2000)).empty());
  // The right stick and the triggers stand for nothing.
  SDL_JoystickSetVirtualAxis(joystick_, SDL_CONTROLLER_AXIS_RIGHTX, 30000);
  SDL_JoystickSetVirtualAxis(joystick_, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 30000);
  EXPECT_TRUE(pump().empty());
}

// A controller that goes lets go of what it held; one that comes while the program runs plays.
TEST_F(GamepadTest, ControllersComeAndGo) {
  stick(0, 30000);
  button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, true);
  SDL_JoystickClose(joystick_);
  joystick_ = nullptr;
  ASSERT_EQ(SDL_JoystickDetachVirtual(device_), 0) << SDL_GetError();
  // SDL lets go of the buttons and centres the axes itself first, or the controller's leaving
  // does: either way each held key is released once.
  EXPECT_THAT(pump(), ::testing::UnorderedElementsAre(WindowEvent{release(Key::left)},
                                                      WindowEvent{release(Key::down)}));
  EXPECT_EQ(gamepads_->open_count(), 0u);
  EXPECT_TRUE(repeats_at(milliseconds(1000)).empty());

  attach();
  EXPECT_EQ(button(SDL_CONTROLLER_BUTTON_START, true),
            std::vector<WindowEvent>{press(Key::escape)});
}

}  // namespace
}  // namespace quillon
