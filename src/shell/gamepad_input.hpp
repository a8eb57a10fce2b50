// Game controllers played as the keyboard: every controller SDL knows is opened when it comes
// (at start or later) and closed when it goes, and its buttons and left stick become the key
// events the player already reads, so the player knows nothing of controllers.
//
//   D-pad, left stick   arrow keys (held: repeated)     A      Right (advance, activate)
//   B                   Left (back)                     Start  Escape
//   Y                   Down (hides the dialog box)     X      Space (auto mode)
//   left / right shoulder   Control+Left / Control+Right (skip back / forward)
#pragma once

#include <SDL.h>

#include <chrono>
#include <optional>
#include <vector>

#include "canvas/window_event.hpp"

namespace quillon {

// A held direction repeats after this long, then at this interval, as a held key does.
inline constexpr std::chrono::nanoseconds kGamepadRepeatDelay = std::chrono::milliseconds(400);
inline constexpr std::chrono::nanoseconds kGamepadRepeatInterval = std::chrono::milliseconds(100);
// The left stick gives a direction once pushed this far along one axis (of full deflection),
// and lets go of it only below the second, so a stick held near the edge does not flicker.
inline constexpr float kStickPress = 0.5f;
inline constexpr float kStickRelease = 0.35f;

struct GamepadKey {
  Key key = Key::unknown;
  bool control = false;  // given with Control held
  friend bool operator==(GamepadKey, GamepadKey) = default;
};

// The key a controller button stands for (an SDL_GameControllerButton); none for the rest.
std::optional<GamepadKey> gamepad_button_key(int button);

// The arrow key the left stick points to at (x, y) (SDL's axis values, y growing downwards),
// given the one it pointed to before: the axis pushed furthest past kStickPress, or the held
// direction while it stays past kStickRelease.
std::optional<Key> stick_direction(Sint16 x, Sint16 y, std::optional<Key> held);

class Gamepads {
 public:
  Gamepads() = default;
  ~Gamepads();
  Gamepads(const Gamepads&) = delete;
  Gamepads& operator=(const Gamepads&) = delete;

  // The key events an SDL controller event stands for (none for other events); a device added
  // is opened, one removed is closed and lets go of what it held. `keyboard` is the modifier
  // state the keyboard last reported: a key given with Control comes between two
  // ModifiersChanged events, adding Control and taking it back to `keyboard`.
  std::vector<WindowEvent> translate(const SDL_Event& event, Modifiers keyboard,
                                     std::chrono::nanoseconds now);
  // The repeated presses due by `now` of directions held on a D-pad or stick: one per held
  // direction at most, so a late call does not bring a burst.
  std::vector<WindowEvent> repeats(std::chrono::nanoseconds now);

  std::size_t open_count() const { return controllers_.size(); }

 private:
  struct Held {
    Key key;
    std::chrono::nanoseconds next;  // when it repeats
  };
  struct Controller {
    SDL_GameController* handle = nullptr;
    SDL_JoystickID id = -1;
    std::optional<Held> dpad;
    std::optional<Held> stick;
    Sint16 x = 0;
    Sint16 y = 0;
  };

  Controller* find(SDL_JoystickID id);
  void open(int device_index);
  void close(SDL_JoystickID id, std::vector<WindowEvent>& out);
  void button(const SDL_ControllerButtonEvent& event, Modifiers keyboard,
              std::chrono::nanoseconds now, std::vector<WindowEvent>& out);
  void axis(const SDL_ControllerAxisEvent& event, std::chrono::nanoseconds now,
            std::vector<WindowEvent>& out);

  std::vector<Controller> controllers_;
};

}  // namespace quillon
