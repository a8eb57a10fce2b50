// SDL's events become our WindowEvent values: close requests from both sources, focus, resize,
// keys with logical names, text and modifiers, the pointer, its buttons and the wheel, and a
// touch screen's taps and swipes.
#include "shell/event_translation.hpp"

#include <gtest/gtest.h>

namespace quillon {
namespace {

// The tests here feed hand-built SDL events to two translators and compare the lists of
// WindowEvent values that come back. translate_event handles window, key and mouse events; it
// keeps nothing between calls except the Modifiers value the caller passes in. TouchGestures is an
// object instead, because a tap or swipe is known only once several finger events have been seen
// in order. An empty list means the event is ignored, and one SDL event can also give several
// values, whose order matters.
constexpr Uint32 kWindow = 7;

// What data1 and data2 hold depends on the kind: the new width and height for a size change, the
// position for a move. Kinds that use neither leave them at 0.
SDL_Event window_event(Uint8 kind, int data1 = 0, int data2 = 0, Uint32 id = kWindow) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.windowID = id;
  e.window.event = kind;
  e.window.data1 = data1;
  e.window.data2 = data2;
  return e;
}

// The scancode stays 0, so the expected keys must follow from the keycode alone. `mod` is the
// modifier state SDL reports along with the key, set independently of which key it is.
SDL_Event key_event(Uint32 type, SDL_Keycode code, Uint16 mod = KMOD_NONE, bool repeat = false) {
  SDL_Event e{};
  e.type = type;
  e.key.windowID = kWindow;
  e.key.keysym.sym = code;
  e.key.keysym.mod = mod;
  e.key.repeat = repeat ? 1 : 0;
  return e;
}

// The modifiers go in by reference and are updated by the call, so a test that reuses one object
// checks a sequence, and one that makes a new object starts with none held.
std::vector<WindowEvent> translate(const SDL_Event& e, Modifiers& modifiers) {
  return translate_event(e, kWindow, modifiers);
}

TEST(EventTranslation, WindowEvents) {
  Modifiers m;
  // A quit event belongs to no window and carries no window id, so it has to get through without
  // the id check that drops the close request of kWindow + 1 below.
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  // The height of 0 is expected back unchanged: raising it to 1 is the frame loop's part, not the
  // translation's.
  const struct {
    SDL_Event event;
    std::vector<WindowEvent> expected;
  } cases[] = {
      {quit, {CloseRequested{}}},
      {window_event(SDL_WINDOWEVENT_CLOSE), {CloseRequested{}}},
      {window_event(SDL_WINDOWEVENT_SIZE_CHANGED, 800, 0), {Resized{800, 0}}},
      {window_event(SDL_WINDOWEVENT_FOCUS_GAINED), {Focused{true}}},
      {window_event(SDL_WINDOWEVENT_FOCUS_LOST), {Focused{false}}},
      {window_event(SDL_WINDOWEVENT_EXPOSED), {Exposed{}}},
      {window_event(SDL_WINDOWEVENT_MOVED, 5, 5), {}},
      {window_event(SDL_WINDOWEVENT_CLOSE, 0, 0, kWindow + 1), {}},  // another window
  };
  for (const auto& c : cases) EXPECT_EQ(translate(c.event, m), c.expected);
}

TEST(EventTranslation, KeysHaveLogicalNamesAndText) {
  // Named keys carry no text, except space. A keycode outside ASCII is a code point to be written
  // as UTF-8: 0xE9 is binary 11 101001, which gives the bytes C3 and A9. A key without a logical
  // name still yields an event, as Key::unknown.
  const struct {
    SDL_Keycode code;
    Key key;
    std::string text;
  } cases[] = {
      {SDLK_RIGHT, Key::right, ""},
      {SDLK_LEFT, Key::left, ""},
      {SDLK_UP, Key::up, ""},
      {SDLK_DOWN, Key::down, ""},
      {SDLK_SPACE, Key::space, " "},
      {SDLK_RETURN, Key::enter, ""},
      {SDLK_KP_ENTER, Key::enter, ""},
      {SDLK_KP_PLUS, Key::character, "+"},  // the keypad's keys for the text scale
      {SDLK_KP_MINUS, Key::character, "-"},
      {SDLK_KP_0, Key::character, "0"},
      {SDLK_KP_5, Key::unknown, ""},
      {SDLK_ESCAPE, Key::escape, ""},
      {SDLK_h, Key::character, "h"},
      {SDLK_o, Key::character, "o"},
      {SDLK_COMMA, Key::character, ","},
      {0xE9, Key::character, "\xC3\xA9"},  // é on a French layout
      {SDLK_F5, Key::f5, ""},
      {SDLK_LCTRL, Key::control, ""},
      {SDLK_CAPSLOCK, Key::unknown, ""},
  };
  for (const auto& c : cases) {
    // Fresh modifiers and KMOD_NONE agree, so no ModifiersChanged comes first and one event is
    // left. That holds for SDLK_LCTRL too, since the state is read from `mod` and not from the
    // key.
    Modifiers m;
    const auto events = translate(key_event(SDL_KEYDOWN, c.code), m);
    ASSERT_EQ(events.size(), 1u);
    const auto& key = std::get<KeyInput>(events[0]);
    EXPECT_EQ(key.key, c.key) << c.code;
    EXPECT_EQ(key.text, c.text) << c.code;
    EXPECT_TRUE(key.pressed);
  }
}

TEST(EventTranslation, ModifierChangesComeBeforeTheKey) {
  // One object runs through all four calls below, so each expectation depends on the calls before
  // it.
  Modifiers m;
  auto events = translate(key_event(SDL_KEYDOWN, SDLK_LCTRL, KMOD_LCTRL), m);
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(std::get<ModifiersChanged>(events[0]).modifiers,
            (Modifiers{.shift = false, .control = true, .alt = false, .super = false}));
  EXPECT_TRUE(m.control);
  // Same state: only the key; a repeat is a press with the repeat flag.
  events = translate(key_event(SDL_KEYDOWN, SDLK_s, KMOD_LCTRL, true), m);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(std::get<KeyInput>(events[0]),
            (KeyInput{.key = Key::character, .text = "s", .pressed = true, .repeat = true}));
  // Shift joins, then everything is released.
  events = translate(key_event(SDL_KEYDOWN, SDLK_o, KMOD_LCTRL | KMOD_RSHIFT), m);
  // The left control and the right shift set the same flags as their twins would. Two flags may
  // differ, yet one ModifiersChanged carries the whole state.
  EXPECT_EQ(events.size(), 2u);
  EXPECT_TRUE(m.shift && m.control);
  // Only control is lifted here, but shift clears as well, because the new state replaces the old
  // one instead of being tracked key by key.
  events = translate(key_event(SDL_KEYUP, SDLK_LCTRL, KMOD_NONE), m);
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(m, Modifiers{});
  EXPECT_FALSE(std::get<KeyInput>(events[1]).pressed);
}

TEST(EventTranslation, PointerAndButtons) {
  Modifiers m;
  // `which` stays 0, which differs from SDL_TOUCH_MOUSEID, so this counts as a real mouse.
  SDL_Event motion{};
  motion.type = SDL_MOUSEMOTION;
  motion.motion.windowID = kWindow;
  motion.motion.x = 120;
  motion.motion.y = 45;
  EXPECT_EQ(translate(motion, m), (std::vector<WindowEvent>{CursorMoved{120, 45}}));
  const struct {
    Uint32 type;
    Uint8 button;
    MouseInput expected;
  } cases[] = {
      {SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, {MouseButton::left, true}},
      {SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, {MouseButton::left, false}},
      {SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, {MouseButton::right, true}},
      {SDL_MOUSEBUTTONDOWN, SDL_BUTTON_MIDDLE, {MouseButton::middle, true}},
      {SDL_MOUSEBUTTONDOWN, SDL_BUTTON_X1, {MouseButton::other, true}},
  };
  for (const auto& c : cases) {
    SDL_Event e{};
    e.type = c.type;
    e.button.windowID = kWindow;
    e.button.button = c.button;
    EXPECT_EQ(translate(e, m), (std::vector<WindowEvent>{c.expected}));
  }
}

TEST(EventTranslation, WheelTurnsByNotchesWhicheverWayTheSystemScrolls) {
  // A flipped direction negates y, so 1 becomes -1. A purely sideways turn gives no event at all,
  // not a WheelTurned of 0.
  const struct {
    Sint32 x, y;
    Uint32 direction;
    Uint32 window;
    std::vector<WindowEvent> expected;
  } cases[] = {
      {0, 1, SDL_MOUSEWHEEL_NORMAL, kWindow, {WheelTurned{1}}},
      {0, -2, SDL_MOUSEWHEEL_NORMAL, kWindow, {WheelTurned{-2}}},
      {0, 1, SDL_MOUSEWHEEL_FLIPPED, kWindow, {WheelTurned{-1}}},
      {3, 0, SDL_MOUSEWHEEL_NORMAL, kWindow, {}},  // sideways only
      {0, 1, SDL_MOUSEWHEEL_NORMAL, kWindow + 1, {}},
  };
  for (const auto& c : cases) {
    Modifiers m;
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.windowID = c.window;
    e.wheel.x = c.x;
    e.wheel.y = c.y;
    e.wheel.direction = c.direction;
    EXPECT_EQ(translate(e, m), c.expected) << c.y;
  }
}

// The mouse the library makes up for a touch would click a second time beside the tap.
TEST(EventTranslation, MouseEventsMadeUpForTouchesAreLeftToTheGestures) {
  Modifiers m;
  SDL_Event motion{};
  motion.type = SDL_MOUSEMOTION;
  motion.motion.windowID = kWindow;
  motion.motion.which = SDL_TOUCH_MOUSEID;
  SDL_Event button{};
  button.type = SDL_MOUSEBUTTONDOWN;
  button.button.windowID = kWindow;
  button.button.which = SDL_TOUCH_MOUSEID;
  button.button.button = SDL_BUTTON_LEFT;
  EXPECT_TRUE(translate(motion, m).empty());
  EXPECT_TRUE(translate(button, m).empty());
}

// Finger positions are shares of the window, here 1000 by 500: the tap slop is 15 pixels, a swipe
// back at least 250 across.
TEST(TouchGestures, TapsClickAndSwipesToTheRightGoBack) {
  constexpr PixelSize kSize{1000, 500};
  struct Step {
    Uint32 type;
    SDL_FingerID finger;
    float x, y;  // pixels
  };
  // The cursor moves first so that the press lands in the right place. That place is where the
  // finger went down: the short move ends at 410, 205 but still clicks at 400, 200.
  const std::vector<WindowEvent> tap{CursorMoved{400, 200}, MouseInput{MouseButton::left, true},
                                     MouseInput{MouseButton::left, false}};
  const std::vector<WindowEvent> back{KeyInput{.key = Key::left, .text = {}, .pressed = true},
                                      KeyInput{.key = Key::left, .text = {}, .pressed = false}};
  // The furthest point reached decides against a tap, so 200 pixels out and back gives nothing. A
  // swipe must also go further across than down: 300 across with 50 down passes, 300 with 320 does
  // not. Once a second finger has touched, nothing counts until both are up.
  const struct {
    const char* gesture;
    std::vector<Step> steps;
    std::vector<WindowEvent> expected;  // what the last step stands for
  } cases[] = {
      {"tap", {{SDL_FINGERDOWN, 1, 400, 200}, {SDL_FINGERUP, 1, 400, 200}}, tap},
      {"short move is a tap",
       {{SDL_FINGERDOWN, 1, 400, 200},
        {SDL_FINGERMOTION, 1, 410, 205},
        {SDL_FINGERUP, 1, 410, 205}},
       tap},
      {"there and back is no tap",
       {{SDL_FINGERDOWN, 1, 400, 200},
        {SDL_FINGERMOTION, 1, 600, 200},
        {SDL_FINGERUP, 1, 400, 200}},
       {}},
      {"swipe back",
       {{SDL_FINGERDOWN, 1, 100, 250},
        {SDL_FINGERMOTION, 1, 300, 260},
        {SDL_FINGERUP, 1, 400, 300}},
       back},
      {"swipe just far enough", {{SDL_FINGERDOWN, 1, 100, 250}, {SDL_FINGERUP, 1, 350, 250}}, back},
      {"swipe not far enough", {{SDL_FINGERDOWN, 1, 100, 250}, {SDL_FINGERUP, 1, 340, 250}}, {}},
      {"swipe the other way", {{SDL_FINGERDOWN, 1, 800, 250}, {SDL_FINGERUP, 1, 200, 250}}, {}},
      {"vertical move", {{SDL_FINGERDOWN, 1, 500, 50}, {SDL_FINGERUP, 1, 520, 450}}, {}},
      {"more down than across", {{SDL_FINGERDOWN, 1, 100, 0}, {SDL_FINGERUP, 1, 400, 320}}, {}},
      {"a second finger spoils the swipe",
       {{SDL_FINGERDOWN, 1, 100, 250},
        {SDL_FINGERDOWN, 2, 500, 250},
        {SDL_FINGERUP, 2, 500, 250},
        {SDL_FINGERUP, 1, 600, 250}},
       {}},
      {"a second finger spoils the tap",
       {{SDL_FINGERDOWN, 1, 400, 200}, {SDL_FINGERDOWN, 2, 700, 200}, {SDL_FINGERUP, 1, 400, 200}},
       {}},
      {"a tap after both fingers left",
       {{SDL_FINGERDOWN, 1, 100, 100},
        {SDL_FINGERDOWN, 2, 700, 200},
        {SDL_FINGERUP, 1, 100, 100},
        {SDL_FINGERUP, 2, 700, 200},
        {SDL_FINGERDOWN, 3, 400, 200},
        {SDL_FINGERUP, 3, 400, 200}},
       tap},
      {"a finger lifted that was never down", {{SDL_FINGERUP, 4, 400, 200}}, {}},
  };
  for (const auto& c : cases) {
    // A new object for each case keeps fingers left down in one gesture, as in the spoiled tap,
    // from affecting the next.
    TouchGestures gestures;
    std::vector<WindowEvent> last;
    for (const Step& step : c.steps) {
      SDL_TouchFingerEvent e{};
      e.type = step.type;
      e.fingerId = step.finger;
      // SDL reports touches as fractions from 0 to 1, so 400 of 1000 pixels goes in as 0.4, and
      // kSize lets the translator turn it back.
      e.x = step.x / static_cast<float>(kSize.width);
      e.y = step.y / static_cast<float>(kSize.height);
      last = gestures.translate(e, kSize);
      // Comparing addresses finds the last step even when two steps hold equal values. Earlier
      // steps must yield nothing, so a press is not sent before the finger lifts.
      if (&step != &c.steps.back()) {
        EXPECT_TRUE(last.empty()) << c.gesture;
      }
    }
    // Stopping here on a length mismatch keeps the loop below from indexing past the end of the
    // expected list.
    ASSERT_EQ(last.size(), c.expected.size()) << c.gesture;
    for (std::size_t i = 0; i < last.size(); ++i) {
      if (const auto* at = std::get_if<CursorMoved>(&last[i])) {
        // Shares of the window come back as pixels within float rounding.
        const auto& want = std::get<CursorMoved>(c.expected[i]);
        EXPECT_NEAR(at->x, want.x, 0.01f) << c.gesture;
        EXPECT_NEAR(at->y, want.y, 0.01f) << c.gesture;
      } else {
        EXPECT_EQ(last[i], c.expected[i]) << c.gesture;
      }
    }
  }
}

}  // namespace
}  // namespace quillon
