// Window events as the player receives them: our own values, translated from the windowing
// system by the shell, so the player never sees the platform's types.
#pragma once

#include <cstdint>
#include <string>
#include <variant>

namespace quillon {

// Logical keys (what the key means in the reader's layout, not where it sits). Keys that carry
// a printable character are `character`, with the character in KeyInput::text.
enum class Key : std::uint8_t {
  unknown,
  character,
  space,
  enter,
  escape,
  backspace,
  tab,
  delete_key,
  insert,
  home,
  end,
  page_up,
  page_down,
  left,
  right,
  up,
  down,
  f1,
  f2,
  f3,
  f4,
  f5,
  f6,
  f7,
  f8,
  f9,
  f10,
  f11,
  f12,
  shift,
  control,
  alt,
  super,
};

struct Modifiers {
  bool shift = false;
  bool control = false;
  bool alt = false;
  bool super = false;
  friend constexpr bool operator==(Modifiers, Modifiers) = default;
};

enum class MouseButton : std::uint8_t { left, right, middle, other };

// Inner size of the window in pixels, as reported (it may be 0 while minimised).
struct Resized {
  int width = 0;
  int height = 0;
  friend bool operator==(const Resized&, const Resized&) = default;
};
struct CloseRequested {
  friend bool operator==(const CloseRequested&, const CloseRequested&) = default;
};
struct Focused {
  bool gained = false;
  friend bool operator==(const Focused&, const Focused&) = default;
};
struct KeyInput {
  Key key = Key::unknown;
  std::string text;  // UTF-8 text of a character key ("h" for H, "," for the comma), else empty
  bool pressed = false;
  bool repeat = false;
  friend bool operator==(const KeyInput&, const KeyInput&) = default;
};
struct ModifiersChanged {
  Modifiers modifiers;
  friend bool operator==(const ModifiersChanged&, const ModifiersChanged&) = default;
};
// Pointer position in pixels from the window's top-left corner.
struct CursorMoved {
  float x = 0;
  float y = 0;
  friend bool operator==(const CursorMoved&, const CursorMoved&) = default;
};
struct MouseInput {
  MouseButton button = MouseButton::left;
  bool pressed = false;
  friend bool operator==(const MouseInput&, const MouseInput&) = default;
};
// The wheel turned by `dy` notches (fractions from a touchpad): above 0 up, away from the reader.
struct MouseWheel {
  float dy = 0;
  friend bool operator==(const MouseWheel&, const MouseWheel&) = default;
};
// The window's contents were damaged and must be shown again (the player ignores it).
struct Exposed {
  friend bool operator==(const Exposed&, const Exposed&) = default;
};

using WindowEvent = std::variant<Resized, CloseRequested, Focused, KeyInput, ModifiersChanged,
                                 CursorMoved, MouseInput, MouseWheel, Exposed>;

}  // namespace quillon
