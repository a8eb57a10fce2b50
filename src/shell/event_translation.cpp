/*
 * Turns SDL events into lists of WindowEvent values along two paths. translate_event maps quit,
 * window, keyboard and mouse events one at a time, and its only memory is the modifier state the
 * caller passes in. TouchGestures follows fingers across several events and answers only when one
 * lifts, with a click or a press of the Left key. The first path drops the mouse events SDL
 * derives from touches, so a tap is not reported twice. One TouchGestures object has to see both
 * the touch and the lift of each finger, or its list of fingers goes stale.
 */
#include "shell/event_translation.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

#include "util/unicode.hpp"

namespace quillon {
namespace {

struct KeyName {
  SDL_Keycode code;
  Key key;
};

// Searched before the character test in logical_key, which is why the space bar gives Key::space
// although its code, 0x20, would pass as a character. Left and right modifier keys share one Key.
constexpr KeyName kNamedKeys[] = {
    {SDLK_SPACE, Key::space},
    {SDLK_RETURN, Key::enter},
    {SDLK_KP_ENTER, Key::enter},
    {SDLK_ESCAPE, Key::escape},
    {SDLK_BACKSPACE, Key::backspace},
    {SDLK_TAB, Key::tab},
    {SDLK_DELETE, Key::delete_key},
    {SDLK_INSERT, Key::insert},
    {SDLK_HOME, Key::home},
    {SDLK_END, Key::end},
    {SDLK_PAGEUP, Key::page_up},
    {SDLK_PAGEDOWN, Key::page_down},
    {SDLK_LEFT, Key::left},
    {SDLK_RIGHT, Key::right},
    {SDLK_UP, Key::up},
    {SDLK_DOWN, Key::down},
    {SDLK_F1, Key::f1},
    {SDLK_F2, Key::f2},
    {SDLK_F3, Key::f3},
    {SDLK_F4, Key::f4},
    {SDLK_F5, Key::f5},
    {SDLK_F6, Key::f6},
    {SDLK_F7, Key::f7},
    {SDLK_F8, Key::f8},
    {SDLK_F9, Key::f9},
    {SDLK_F10, Key::f10},
    {SDLK_F11, Key::f11},
    {SDLK_F12, Key::f12},
    {SDLK_LSHIFT, Key::shift},
    {SDLK_RSHIFT, Key::shift},
    {SDLK_LCTRL, Key::control},
    {SDLK_RCTRL, Key::control},
    {SDLK_LALT, Key::alt},
    {SDLK_RALT, Key::alt},
    {SDLK_LGUI, Key::super},
    {SDLK_RGUI, Key::super},
};

// Keypad keys whose codes are not their characters', taken as the keys that type them (the
// reader's Control+Plus, Control+Minus and Control+0 work on the keypad too).
struct KeypadCharacter {
  SDL_Keycode code;
  char32_t character;
};
constexpr KeypadCharacter kKeypadCharacters[] = {
    {SDLK_KP_PLUS, U'+'},
    {SDLK_KP_MINUS, U'-'},
    {SDLK_KP_0, U'0'},
};

std::optional<char32_t> keypad_character(SDL_Keycode code) {
  for (const auto& keypad : kKeypadCharacters) {
    if (keypad.code == code) return keypad.character;
  }
  return std::nullopt;
}

// SDL's key codes for keys that type a character are that character's code point.
bool is_character_code(SDL_Keycode code) {
  // SDL sets the mask bit on keys without a character, such as F1. Control codes such as Escape
  // (0x1B) fall below 0x20, and 0x7F is Delete; 'a' (0x61) passes.
  return (code & SDLK_SCANCODE_MASK) == 0 && code >= 0x20 && code != 0x7F && code <= 0x10FFFF;
}

constexpr MouseButton mouse_button(Uint8 button) {
  switch (button) {
    case SDL_BUTTON_LEFT:
      return MouseButton::left;
    case SDL_BUTTON_RIGHT:
      return MouseButton::right;
    case SDL_BUTTON_MIDDLE:
      return MouseButton::middle;
    default:
      return MouseButton::other;
  }
}

std::vector<WindowEvent> window_event(const SDL_WindowEvent& event) {
  switch (event.event) {
    // SDL sends this for every change of size, and a RESIZED event may follow it; handling both
    // would report one change twice.
    case SDL_WINDOWEVENT_SIZE_CHANGED:
      return {Resized{event.data1, event.data2}};
    case SDL_WINDOWEVENT_CLOSE:
      return {CloseRequested{}};
    case SDL_WINDOWEVENT_FOCUS_GAINED:
      return {Focused{true}};
    case SDL_WINDOWEVENT_FOCUS_LOST:
      return {Focused{false}};
    case SDL_WINDOWEVENT_EXPOSED:
      return {Exposed{}};
    default:
      return {};
  }
}

}  // namespace

Key logical_key(SDL_Keycode code) {
  for (const auto& named : kNamedKeys) {
    if (named.code == code) return named.key;
  }
  return is_character_code(code) ? Key::character : Key::unknown;
}

Modifiers modifiers_from(Uint16 sdl) {
  // Each KMOD mask covers the left and the right key, so either one sets the flag. Lock keys are
  // ignored.
  return {.shift = (sdl & KMOD_SHIFT) != 0,
          .control = (sdl & KMOD_CTRL) != 0,
          .alt = (sdl & KMOD_ALT) != 0,
          .super = (sdl & KMOD_GUI) != 0};
}

std::vector<WindowEvent> translate_event(const SDL_Event& event, Uint32 window_id,
                                         Modifiers& modifiers) {
  switch (event.type) {
    // Quitting concerns the whole application and carries no window ID to compare.
    case SDL_QUIT:
      return {CloseRequested{}};
    case SDL_WINDOWEVENT:
      if (event.window.windowID != window_id) return {};
      return window_event(event.window);
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      if (event.key.windowID != window_id) return {};
      std::vector<WindowEvent> out;
      // The change goes ahead of the key in the list, because FrameLoop hands its stored modifiers
      // to the client with each event and must have updated them before the key arrives.
      if (const Modifiers now = modifiers_from(event.key.keysym.mod); now != modifiers) {
        modifiers = now;
        out.emplace_back(ModifiersChanged{now});
      }
      KeyInput input{.key = logical_key(event.key.keysym.sym),
                     .text = {},
                     .pressed = event.type == SDL_KEYDOWN,
                     .repeat = event.key.repeat != 0};
      // Checked first because logical_key finds these keys neither in its table nor among the
      // character codes and returns unknown.
      if (const auto keypad = keypad_character(event.key.keysym.sym)) {
        input.key = Key::character;
        append_utf8(input.text, *keypad);
      } else if (input.key == Key::character) {
        // The text comes from the key's code, not from typed input, so Shift with the A key still
        // gives "a". Releases carry the text as well.
        append_utf8(input.text, static_cast<char32_t>(event.key.keysym.sym));
      } else if (input.key == Key::space) {
        input.text = " ";
      }
      out.emplace_back(std::move(input));
      return out;
    }
    case SDL_MOUSEMOTION:
      if (event.motion.windowID != window_id || event.motion.which == SDL_TOUCH_MOUSEID) return {};
      return {CursorMoved{static_cast<float>(event.motion.x), static_cast<float>(event.motion.y)}};
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      if (event.button.windowID != window_id || event.button.which == SDL_TOUCH_MOUSEID) return {};
      return {MouseInput{mouse_button(event.button.button), event.type == SDL_MOUSEBUTTONDOWN}};
    case SDL_MOUSEWHEEL: {
      // A purely horizontal turn has y 0 and gives no event.
      if (event.wheel.windowID != window_id || event.wheel.which == SDL_TOUCH_MOUSEID ||
          event.wheel.y == 0) {
        return {};
      }
      // A flipped wheel (the system's "natural" scrolling) reports the other sign for the same
      // turn of the wheel.
      const int notches =
          event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.wheel.y : event.wheel.y;
      return {WheelTurned{notches}};
    }
    default:
      return {};
  }
}

namespace {

// Further than this from where it touched, a finger is no longer tapping.
float tap_slop(PixelSize window) {
  // In an 800 by 600 window this is 0.03 * 600 = 18 units, and it stays the same when the window
  // is turned on its side.
  return TouchGestures::kTapSlop * static_cast<float>(std::min(window.width, window.height));
}

}  // namespace

std::vector<WindowEvent> TouchGestures::translate(const SDL_TouchFingerEvent& event,
                                                  PixelSize window) {
  const float x = event.x * static_cast<float>(window.width);
  const float y = event.y * static_cast<float>(window.height);
  const auto known = std::find(fingers_.begin(), fingers_.end(), event.fingerId);
  switch (event.type) {
    case SDL_FINGERDOWN:
      // A repeated touch of a known finger is not added again, since a duplicate would outlive its
      // single erase on lifting and block later gestures.
      if (known == fingers_.end()) fingers_.push_back(event.fingerId);
      // A second finger makes it some other gesture (a pinch, a scroll), which means nothing.
      if (fingers_.size() == 1) {
        touch_ = Touch{.finger = event.fingerId, .start_x = x, .start_y = y};
      } else {
        // Stays empty until a touch finds no other finger down. With A and B down, lifting A and
        // touching with C still counts two fingers, so C starts nothing.
        touch_.reset();
      }
      return {};
    case SDL_FINGERMOTION:
      // The mark is never taken back: a finger that strays and returns to its start is no tap,
      // though straying does not rule out a swipe.
      if (touch_ && touch_->finger == event.fingerId &&
          std::hypot(x - touch_->start_x, y - touch_->start_y) > tap_slop(window)) {
        touch_->wandered = true;
      }
      return {};
    case SDL_FINGERUP: {
      // Done before the check below, so that fingers of a spoiled gesture leave the list too.
      if (known != fingers_.end()) fingers_.erase(known);
      if (!touch_ || touch_->finger != event.fingerId) return {};
      const Touch touch = *touch_;
      touch_.reset();
      const float across = x - touch.start_x;
      const float down = y - touch.start_y;
      // The lifting point is measured as well, since a finger may lift away from its last reported
      // motion.
      if (!touch.wandered && std::hypot(across, down) <= tap_slop(window)) {
        // The cursor moves first so that the click lands where the finger touched down, not where
        // it lifted.
        return {CursorMoved{touch.start_x, touch.start_y}, MouseInput{MouseButton::left, true},
                MouseInput{MouseButton::left, false}};
      }
      // Only rightward movement counts, as across keeps its sign. In a window 800 wide it takes
      // 200 units: 210 across and 190 down is a swipe, 210 across and 230 down is not. The press
      // is followed by its release, so the key is not left held.
      if (across >= kSwipeShare * static_cast<float>(window.width) && std::abs(down) < across) {
        return {KeyInput{.key = Key::left, .text = {}, .pressed = true, .repeat = false},
                KeyInput{.key = Key::left, .text = {}, .pressed = false, .repeat = false}};
      }
      return {};
    }
    default:
      return {};
  }
}

}  // namespace quillon
