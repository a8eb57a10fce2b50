// The frame loop: fixed story ticks of 1/60 s paced by sleeping (a frame that took longer is
// followed by the ticks it owes, so story time keeps to the clock), window events handed to
// the client (with the 50 ms keyboard block after focus is gained), and redraws that are
// presented only when the recorded frame differs from what the window already shows. While
// the client says that no update can change anything for a while, the loop waits for events
// instead of ticking, and runs the updates it slept through when it wakes.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "canvas/frame_client.hpp"
#include "canvas/window_event.hpp"
#include "shell/draw_list.hpp"
#include "shell/draw_list_canvas.hpp"

namespace quillon {

// One second divided by 60, the remainder dropped.
inline constexpr std::chrono::nanoseconds kFramePeriod{16'666'666};
// The most story time a slow frame is made up for: a longer stall (the window dragged, the
// machine suspended) is not run through at once, so the story does not leap ahead.
inline constexpr std::chrono::nanoseconds kMostOwed = std::chrono::milliseconds(250);
// Keyboard input this soon after the window gains focus is dropped.
inline constexpr std::chrono::nanoseconds kFocusKeyBlock = std::chrono::milliseconds(50);

// A monotonic clock and a sleep; tests pass a fake one.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual std::chrono::nanoseconds now() = 0;
  virtual void sleep_for(std::chrono::nanoseconds duration) = 0;
};

class SteadyClock final : public Clock {
 public:
  std::chrono::nanoseconds now() override;
  void sleep_for(std::chrono::nanoseconds duration) override;
};

enum class PresentResult : std::uint8_t {
  presented,
  not_acquired,  // timed out or outdated: nothing shown, the next redraw tries again
};

// The open window as the loop uses it: its events, its surface and its canvas.
class WindowSurface {
 public:
  virtual ~WindowSurface() = default;
  // The next pending event, without waiting.
  virtual std::optional<WindowEvent> poll_event() = 0;
  // The next event, waiting up to `timeout` for one (without a timeout, as long as it takes);
  // nothing when none came in time. May also return nothing earlier.
  virtual std::optional<WindowEvent> wait_event(
      std::optional<std::chrono::nanoseconds> timeout) = 0;
  // Reconfigures the surface; both dimensions are at least 1.
  virtual void resize(PixelSize size) = 0;
  virtual PixelSize surface_size() const = 0;
  virtual DrawListCanvas& canvas() = 0;
  // Acquires the next frame, renders `frame` into it and presents it.
  virtual PresentResult present(const DrawList& frame) = 0;
  // The desktop's full screen, or the window at its former size; false when refused. The new
  // size is reported as a resize event.
  virtual bool set_fullscreen(bool on) = 0;
  // Whether the window fills the screen now; nothing when the window system cannot tell.
  virtual std::optional<bool> fullscreen() const { return std::nullopt; }
};

struct FrameStats {
  std::uint64_t ticks = 0;  // every update, the owed ones too
  std::uint64_t ticks_owed = 0;
  std::uint64_t draws = 0;
  std::uint64_t presents = 0;
  std::uint64_t still_frames_skipped = 0;
  std::uint64_t frames_not_acquired = 0;
  std::uint64_t keys_blocked = 0;
  std::uint64_t waits = 0;             // times the loop waited for events instead of ticking
  std::uint64_t ticks_after_wait = 0;  // the updates slept through, run on waking
};

class FrameLoop final : private LoopControl {
 public:
  // Opens the window; nothing when it failed (the opener has reported why).
  using OpenWindow = std::function<std::unique_ptr<WindowSurface>()>;

  // Borrows the client and the clock for its lifetime.
  FrameLoop(FrameClient& client, Clock& clock);

  // Opens the window, hands the client a Resized event with its size, then runs until the
  // client (or a failed opening) ends the loop. Returns the exit-status cell: 1 when the window
  // could not be opened, else 0.
  int run(const OpenWindow& open);

  const FrameStats& stats() const { return stats_; }

 private:
  void end_loop() override { ended_ = true; }
  bool set_fullscreen(bool on) override;
  std::optional<bool> fullscreen() const override;
  void dispatch(const WindowEvent& event);
  void redraw();
  void tick();
  // Waits for an event while the client needs no update, at most until the one `due`.
  void wait(std::chrono::nanoseconds due);
  // Runs the updates due by now: the one at story_clock_ and one per whole period after it.
  void catch_up();

  FrameClient& client_;
  Clock& clock_;
  std::unique_ptr<WindowSurface> window_;
  // The instant story time has reached: it moves one period with every update. A tick sleeps
  // until then; a frame that ends later owes the whole periods it is behind.
  std::chrono::nanoseconds story_clock_{};
  std::optional<std::chrono::nanoseconds> keyboard_block_until_;
  Modifiers modifiers_;
  bool ended_ = false;
  bool redraw_requested_ = false;
  // What the window shows, and whether it may no longer show it.
  DrawList presented_;
  bool presented_valid_ = false;
  FrameStats stats_;
};

}  // namespace quillon
