#include "shell/frame_loop.hpp"

#include <algorithm>
#include <thread>
#include <utility>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

// Returns once the browser has begun its next repaint, which shows the frame drawn before it.
EM_JS(void, quillon_wait_for_repaint, (), {
  Asyncify.handleSleep(function(wake_up) { requestAnimationFrame(function() { wake_up(); }); });
});
#endif

namespace quillon {

std::chrono::nanoseconds SteadyClock::now() {
  return std::chrono::steady_clock::now().time_since_epoch();
}

void SteadyClock::sleep_for(std::chrono::nanoseconds duration) {
#ifdef __EMSCRIPTEN__
  // In a web page the sleep returns to the browser, which draws the frame and delivers events.
  emscripten_sleep(static_cast<unsigned>(
      std::chrono::duration_cast<std::chrono::milliseconds>(duration).count()));
#else
  std::this_thread::sleep_for(duration);
#endif
}

FrameLoop::FrameLoop(FrameClient& client, Clock& clock) : client_(client), clock_(clock) {}

int FrameLoop::run(const OpenWindow& open) {
  window_ = open();
  if (!window_) return 1;
  // The client learns the window's size before anything else, as from any later resize.
  const PixelSize size = window_->surface_size();
  dispatch(Resized{size.width, size.height});
  if (ended_) return 0;
  // The first frame is drawn as soon as the window exists, not a tick later: the window shows
  // only once a frame is in it.
  redraw_requested_ = true;
  story_clock_ = clock_.now();
  while (!ended_) {
    while (auto event = window_->poll_event()) {
      dispatch(*event);
      if (ended_) return 0;
    }
    if (redraw_requested_) {
      redraw_requested_ = false;
      redraw();
    }
    if (const auto due = client_.next_update_due(); due > std::chrono::nanoseconds{0}) {
      wait(due);
    } else {
      tick();
    }
  }
  return 0;
}

bool FrameLoop::set_fullscreen(bool on) {
  return window_ && window_->set_fullscreen(on);
}

std::optional<bool> FrameLoop::fullscreen() const {
  if (!window_) return std::nullopt;
  return window_->fullscreen();
}

void FrameLoop::dispatch(const WindowEvent& event) {
  if (const auto* focus = std::get_if<Focused>(&event)) {
    if (focus->gained) {
      keyboard_block_until_ = clock_.now() + kFocusKeyBlock;
    } else {
      keyboard_block_until_.reset();
    }
  } else if (std::holds_alternative<KeyInput>(event)) {
    if (keyboard_block_until_ && clock_.now() < *keyboard_block_until_) {
      ++stats_.keys_blocked;
      return;
    }
  } else if (const auto* resized = std::get_if<Resized>(&event)) {
    window_->resize({std::max(resized->width, 1), std::max(resized->height, 1)});
    presented_valid_ = false;
  } else if (const auto* changed = std::get_if<ModifiersChanged>(&event)) {
    modifiers_ = changed->modifiers;
  } else if (std::holds_alternative<Exposed>(event)) {
    presented_valid_ = false;
  }
  client_.handle_event(event, *this, modifiers_);
  // What the client shows may have changed with it.
  redraw_requested_ = true;
}

void FrameLoop::redraw() {
  DrawListCanvas& canvas = window_->canvas();
  canvas.begin_frame(window_->surface_size());
  client_.draw(canvas);
  ++stats_.draws;
  // A still screen is drawn by the client every time but reaches the GPU only once.
  if (presented_valid_ && same_frame(canvas.draw_list(), presented_)) {
    ++stats_.still_frames_skipped;
    return;
  }
  switch (window_->present(canvas.draw_list())) {
    case PresentResult::presented:
      ++stats_.presents;
      presented_ = canvas.draw_list();
      presented_valid_ = true;
#ifdef __EMSCRIPTEN__
      // The page draws no faster than it can show: without the wait, a slow GPU (the browser's
      // software one, say) is handed frames faster than it draws them, and the page falls ever
      // further behind the story, for seconds after a glide.
      quillon_wait_for_repaint();
#endif
      break;
    case PresentResult::not_acquired:
      ++stats_.frames_not_acquired;
      presented_valid_ = false;
      break;
  }
}

void FrameLoop::tick() {
  // After a wait the updates due by then have run, and the next one is not yet due.
  if (const auto early = clock_.now(); early < story_clock_) clock_.sleep_for(story_clock_ - early);
  const float dt = std::chrono::duration<float>(kFramePeriod).count();
  client_.update(dt);
  ++stats_.ticks;
  story_clock_ += kFramePeriod;
  const auto now = clock_.now();
  if (now < story_clock_) {
    clock_.sleep_for(story_clock_ - now);
  } else {
    // The frame took longer than a tick: story time catches up before the next drawing, in
    // whole ticks of the same length, so what happens on each tick stays the same whatever the
    // machine. What is left under a period is owed by the next frame.
    const std::int64_t behind = (now - story_clock_) / kFramePeriod;
    const std::int64_t owed = std::min<std::int64_t>(behind, kMostOwed / kFramePeriod);
    for (std::int64_t i = 0; i < owed; ++i) client_.update(dt);
    stats_.ticks += static_cast<std::uint64_t>(owed);
    stats_.ticks_owed += static_cast<std::uint64_t>(owed);
    story_clock_ = owed < behind ? now : story_clock_ + owed * kFramePeriod;
  }
  redraw_requested_ = true;
}

void FrameLoop::wait(std::chrono::nanoseconds due) {
  if (due == kNoUpdateDue) {
    ++stats_.waits;
    const std::optional<WindowEvent> event = window_->wait_event(std::nullopt);
    // The updates of the time waited would have changed nothing: story time starts again from
    // now, and none of them is owed.
    story_clock_ = std::max(story_clock_, clock_.now());
    if (event) dispatch(*event);
    return;
  }
  // The updates that only advance timers, one fewer than the client says (its timers add the
  // periods up in float, so the one that changes something may come a period early), and no
  // more than the loop runs at once: every update slept through is run on waking.
  const std::int64_t to_change = (due + kFramePeriod - std::chrono::nanoseconds{1}) / kFramePeriod;
  const std::int64_t skipped = std::min(to_change - 2, kMostOwed / kFramePeriod - 1);
  if (skipped <= 0) {
    tick();
    return;
  }
  ++stats_.waits;
  const auto wake = story_clock_ + skipped * kFramePeriod;
  std::optional<WindowEvent> event;
  if (const auto now = clock_.now(); now < wake) event = window_->wait_event(wake - now);
  // An event that came early is handed over at the story time it came at.
  catch_up();
  if (event) dispatch(*event);
}

void FrameLoop::catch_up() {
  const auto now = clock_.now();
  if (now < story_clock_) return;
  const std::int64_t due = (now - story_clock_) / kFramePeriod + 1;
  const std::int64_t run = std::min<std::int64_t>(due, kMostOwed / kFramePeriod);
  const float dt = std::chrono::duration<float>(kFramePeriod).count();
  for (std::int64_t i = 0; i < run; ++i) client_.update(dt);
  stats_.ticks += static_cast<std::uint64_t>(run);
  stats_.ticks_after_wait += static_cast<std::uint64_t>(run);
  // A longer stall than the loop makes up for is dropped, as after a slow frame.
  story_clock_ = run < due ? now : story_clock_ + run * kFramePeriod;
  redraw_requested_ = true;
}

}  // namespace quillon
