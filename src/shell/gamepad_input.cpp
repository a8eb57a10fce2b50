/*
 * Turns SDL controller events into the key and modifier events a keyboard would give. Everything
 * enters through translate, which hands device, button and axis events to private handlers that
 * append to one output list. The handlers share the list of open controllers, looked up by SDL's
 * instance id, where each controller keeps what its D-pad and stick hold and when that next
 * repeats. repeats reads those times, so it has to be called regularly, with times from the same
 * clock as translate, for held directions to repeat.
 */
#include "shell/gamepad_input.hpp"

#include <algorithm>
#include <cmath>

namespace quillon {
namespace {

struct ButtonKey {
  SDL_GameControllerButton button;
  GamepadKey key;
};

// Looked up by button, so several buttons may give the same key, as A and the D-pad's right do; a
// button listed twice would give its first entry.
constexpr ButtonKey kButtonKeys[] = {
    {SDL_CONTROLLER_BUTTON_DPAD_UP, {Key::up}},
    {SDL_CONTROLLER_BUTTON_DPAD_DOWN, {Key::down}},
    {SDL_CONTROLLER_BUTTON_DPAD_LEFT, {Key::left}},
    {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, {Key::right}},
    {SDL_CONTROLLER_BUTTON_A, {Key::right}},
    {SDL_CONTROLLER_BUTTON_B, {Key::left}},
    {SDL_CONTROLLER_BUTTON_START, {Key::escape}},
    {SDL_CONTROLLER_BUTTON_Y, {Key::down}},
    {SDL_CONTROLLER_BUTTON_X, {Key::space}},
    {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, {Key::left, true}},
    {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, {Key::right, true}},
};

// Tells which buttons repeat while held. A and B give arrow keys too, so the button has to be
// tested, not the key it stands for.
bool is_dpad(Uint8 button) {
  return button == SDL_CONTROLLER_BUTTON_DPAD_UP || button == SDL_CONTROLLER_BUTTON_DPAD_DOWN ||
         button == SDL_CONTROLLER_BUTTON_DPAD_LEFT || button == SDL_CONTROLLER_BUTTON_DPAD_RIGHT;
}

// An axis value as a part of full deflection, -1 to 1.
float deflection(Sint16 value) {
  return static_cast<float>(value) / 32767.0f;
}

// How far the stick is pushed towards the arrow key's side.
float push_towards(Key key, float x, float y) {
  switch (key) {
    case Key::left:
      return -x;
    case Key::right:
      return x;
    case Key::up:
      return -y;
    // Covers Key::down, the one direction left: callers pass a key that stick_direction returned
    // earlier.
    default:
      return y;
  }
}

KeyInput key_input(Key key, bool pressed, bool repeat = false) {
  // The space bar's text, as the keyboard gives it.
  return {.key = key, .text = key == Key::space ? " " : "", .pressed = pressed, .repeat = repeat};
}

}  // namespace

std::optional<GamepadKey> gamepad_button_key(int button) {
  for (const ButtonKey& entry : kButtonKeys) {
    if (entry.button == button) return entry.key;
  }
  return std::nullopt;
}

// A tie between the axes goes to the horizontal one. For example, x = 20000 (0.61) with y = -12000
// (-0.37) gives right; falling back to x = 13000 (0.40) with y at rest keeps a held right, as that
// is above 0.35, and x = 11000 (0.34) lets go. With nothing held, 0.40 gives no direction.
std::optional<Key> stick_direction(Sint16 x_value, Sint16 y_value, std::optional<Key> held) {
  const float x = deflection(x_value);
  const float y = deflection(y_value);
  const bool horizontal = std::fabs(x) >= std::fabs(y);
  const float furthest = horizontal ? std::fabs(x) : std::fabs(y);
  // Tested before the held direction, so a hard push along the other axis changes direction at
  // once, without passing through none.
  if (furthest >= kStickPress) {
    if (horizontal) return x < 0 ? Key::left : Key::right;
    return y < 0 ? Key::up : Key::down;
  }
  if (held && push_towards(*held, x, y) >= kStickRelease) return held;
  return std::nullopt;
}

Gamepads::~Gamepads() {
  for (Controller& controller : controllers_) SDL_GameControllerClose(controller.handle);
}

// The pointer goes into the vector's storage: adding or removing a controller makes it invalid.
Gamepads::Controller* Gamepads::find(SDL_JoystickID id) {
  const auto found = std::find_if(controllers_.begin(), controllers_.end(),
                                  [id](const Controller& c) { return c.id == id; });
  return found == controllers_.end() ? nullptr : &*found;
}

void Gamepads::open(int device_index) {
  SDL_GameController* handle = SDL_GameControllerOpen(device_index);
  if (handle == nullptr) return;  // gone again, or not a controller after all
  const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(handle));
  // A controller already open (announced twice) is opened once; SDL counts the opens.
  if (find(id) != nullptr) {
    SDL_GameControllerClose(handle);
    return;
  }
  Controller opened;
  opened.handle = handle;
  opened.id = id;
  controllers_.push_back(opened);
}

void Gamepads::close(SDL_JoystickID id, std::vector<WindowEvent>& out) {
  Controller* controller = find(id);
  if (controller == nullptr) return;
  // What is still held gets its release here, because no further events will come from the device
  // to end it.
  for (const auto& held : {controller->dpad, controller->stick}) {
    if (held) out.emplace_back(key_input(held->key, false));
  }
  SDL_GameControllerClose(controller->handle);
  // The pointer's distance from the start of the vector is the index to erase.
  controllers_.erase(controllers_.begin() + (controller - controllers_.data()));
}

void Gamepads::button(const SDL_ControllerButtonEvent& event, Modifiers keyboard,
                      std::chrono::nanoseconds now, std::vector<WindowEvent>& out) {
  Controller* controller = find(event.which);
  const auto key = gamepad_button_key(event.button);
  if (controller == nullptr || !key) return;
  const bool pressed = event.state == SDL_PRESSED;
  if (is_dpad(event.button)) {
    if (pressed) {
      // A newer direction replaces the older one, so the last pressed is the one that repeats. If
      // left is held and up is pressed, letting go of left must not stop up; hence the key
      // comparison on release.
      controller->dpad = Held{key->key, now + kGamepadRepeatDelay};
    } else if (controller->dpad && controller->dpad->key == key->key) {
      controller->dpad.reset();
    }
  }
  // Control is added only around the press: the player reads modifiers with presses alone.
  const bool add_control = pressed && key->control && !keyboard.control;
  if (add_control) {
    Modifiers with_control = keyboard;
    with_control.control = true;
    out.emplace_back(ModifiersChanged{with_control});
  }
  out.emplace_back(key_input(key->key, pressed));
  if (add_control) out.emplace_back(ModifiersChanged{keyboard});
}

void Gamepads::axis(const SDL_ControllerAxisEvent& event, std::chrono::nanoseconds now,
                    std::vector<WindowEvent>& out) {
  Controller* controller = find(event.which);
  if (controller == nullptr) return;
  // SDL reports one axis per event, so both values are kept and the direction is worked out from
  // the pair.
  if (event.axis == SDL_CONTROLLER_AXIS_LEFTX) {
    controller->x = event.value;
  } else if (event.axis == SDL_CONTROLLER_AXIS_LEFTY) {
    controller->y = event.value;
  } else {
    return;
  }
  std::optional<Key> held;
  if (controller->stick) held = controller->stick->key;
  const std::optional<Key> now_pointing = stick_direction(controller->x, controller->y, held);
  // Stick movement within one direction ends here; otherwise each small change of the axis would
  // give another press.
  if (now_pointing == held) return;
  // The old key is released before the new one is pressed, so the stick never has two keys down.
  if (held) out.emplace_back(key_input(*held, false));
  controller->stick.reset();
  if (now_pointing) {
    out.emplace_back(key_input(*now_pointing, true));
    controller->stick = Held{*now_pointing, now + kGamepadRepeatDelay};
  }
}

std::vector<WindowEvent> Gamepads::translate(const SDL_Event& event, Modifiers keyboard,
                                             std::chrono::nanoseconds now) {
  std::vector<WindowEvent> out;
  switch (event.type) {
    case SDL_CONTROLLERDEVICEADDED:
      // For an added device SDL gives a device index; for a removed one, the instance id that find
      // expects.
      open(event.cdevice.which);
      break;
    case SDL_CONTROLLERDEVICEREMOVED:
      close(event.cdevice.which, out);
      break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
      button(event.cbutton, keyboard, now, out);
      break;
    case SDL_CONTROLLERAXISMOTION:
      axis(event.caxis, now, out);
      break;
    default:
      break;
  }
  return out;
}

std::vector<WindowEvent> Gamepads::repeats(std::chrono::nanoseconds now) {
  std::vector<WindowEvent> out;
  for (Controller& controller : controllers_) {
    for (std::optional<Held>* held : {&controller.dpad, &controller.stick}) {
      // A repeat due exactly at `now` is given.
      if (!*held || (*held)->next > now) continue;
      out.emplace_back(key_input((*held)->key, true, true));
      (*held)->next += kGamepadRepeatInterval;
      // After a late call the next repeat is counted from `now`: due at 400 ms but called at 750
      // ms, next would be 500 ms, already past, so it becomes 850 ms.
      if ((*held)->next <= now) (*held)->next = now + kGamepadRepeatInterval;
    }
  }
  return out;
}

}  // namespace quillon
