// What the frame loop drives: the FrameClient (the player, or the title screen until the player
// exists) receives the fixed update, the window events and the redraws.
#pragma once

#include <chrono>
#include <optional>

#include "canvas/canvas.hpp"
#include "canvas/window_event.hpp"

namespace quillon {

// What the client may ask of the event loop and its window, handed to it with every event.
class LoopControl {
 public:
  virtual ~LoopControl() = default;
  // No tick, update or draw follows once this is called.
  virtual void end_loop() = 0;
  // Asks for the window to fill the screen (on = true) or to be a window again at its former
  // size; false when the window system refused. The new size arrives as a Resized event.
  virtual bool set_fullscreen(bool on) = 0;
  // Whether the window fills the screen now, as the window system has it (the reader or the
  // window manager may have left full screen by other means); nothing when it cannot tell.
  virtual std::optional<bool> fullscreen() const { return std::nullopt; }
};

// No update can change anything before an event comes.
inline constexpr std::chrono::nanoseconds kNoUpdateDue = std::chrono::nanoseconds::max();

class FrameClient {
 public:
  virtual ~FrameClient() = default;
  // Story time passes by `dt` seconds; always the frame period (1/60 s).
  virtual void update(float dt) = 0;
  // One window event with the modifier state the loop tracks (already updated by a
  // ModifiersChanged event before it is handed over).
  virtual void handle_event(const WindowEvent& event, LoopControl& loop,
                            const Modifiers& modifiers) = 0;
  // Records one frame on the window's canvas (borrowed for the call); the loop presents it
  // afterwards.
  virtual void draw(Canvas& canvas) = 0;
  // How much story time may pass before an update can change what draw() records or start
  // anything (a sound, a step of the story). The updates before that one only advance timers:
  // the loop may sleep through them and run them when it wakes, before the one due then.
  // 0: the next update may change something (the loop ticks at its rate). kNoUpdateDue: no
  // update can until an event comes, and the loop runs none while it waits for one.
  virtual std::chrono::nanoseconds next_update_due() const { return std::chrono::nanoseconds{0}; }
};

}  // namespace quillon
