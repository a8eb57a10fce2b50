// The frame loop against a fake clock and a fake window: fixed ticks, pacing by sleep, the ticks
// a slow frame owes, the keyboard block after focus, resizing, the end on request, and still
// screens presented once.
#include "shell/frame_loop.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

namespace quillon {
namespace {

using std::chrono::nanoseconds;

class FakeClock final : public Clock {
 public:
  nanoseconds now() override { return time; }
  void sleep_for(nanoseconds duration) override {
    sleeps.push_back(duration);
    time += duration;
  }
  nanoseconds time{1'000'000'000};
  std::vector<nanoseconds> sleeps;
};

// Events arrive in rounds: round r is delivered the r-th time the loop drains its events (the
// loop drains once per tick, before the redraw).
class FakeWindow final : public WindowSurface {
 public:
  FakeWindow(FakeClock& clock, FontEngine& fonts)
      : clock_(clock), atlas_(512, 512), images_(4096), canvas_(fonts, atlas_, images_) {}

  std::optional<WindowEvent> poll_event() override {
    if (!timed.empty() && timed.front().first <= clock_.time) return next_timed();
    auto& queue = script[round_];
    if (queue.empty()) {
      ++round_;
      return std::nullopt;
    }
    WindowEvent event = queue.front();
    queue.erase(queue.begin());
    return event;
  }
  // Delivers the next timed event when it comes within the timeout, moving the clock to it;
  // waiting for ever with none left is a close request, so that no test can hang.
  std::optional<WindowEvent> wait_event(std::optional<nanoseconds> timeout) override {
    wait_timeouts.push_back(timeout);
    if (!timed.empty() && (!timeout || timed.front().first <= clock_.time + *timeout)) {
      clock_.time = std::max(clock_.time, timed.front().first);
      return next_timed();
    }
    if (!timeout) return CloseRequested{};
    clock_.time += *timeout;
    return std::nullopt;
  }
  void resize(PixelSize size) override {
    resizes.push_back(size);
    size_ = size;
  }
  PixelSize surface_size() const override { return size_; }
  DrawListCanvas& canvas() override { return canvas_; }
  PresentResult present(const DrawList& frame) override {
    if (!present_costs.empty()) {
      clock_.time += present_costs.front();
      present_costs.erase(present_costs.begin());
    } else {
      clock_.time += present_cost;
    }
    presented_sizes.push_back(frame.size);
    if (!results.empty()) {
      const PresentResult result = results.front();
      results.erase(results.begin());
      return result;
    }
    return PresentResult::presented;
  }
  bool set_fullscreen(bool on) override {
    fullscreen_requests.push_back(on);
    return true;
  }

  std::map<int, std::vector<WindowEvent>> script;
  // Events at instants of the clock, in order, delivered by polls once due and by waits.
  std::vector<std::pair<nanoseconds, WindowEvent>> timed;
  std::vector<std::optional<nanoseconds>> wait_timeouts;
  std::vector<PresentResult> results;      // then presented
  std::vector<nanoseconds> present_costs;  // then present_cost
  nanoseconds present_cost{0};
  std::vector<PixelSize> resizes;
  std::vector<PixelSize> presented_sizes;
  std::vector<bool> fullscreen_requests;

 private:
  WindowEvent next_timed() {
    WindowEvent event = timed.front().second;
    timed.erase(timed.begin());
    return event;
  }

  FakeClock& clock_;
  GlyphAtlas atlas_;
  ImageStore images_;
  DrawListCanvas canvas_;
  PixelSize size_{640, 360};
  int round_ = 0;
};

// Ends the loop on a close request; draws a box whose colour the test may change.
class FakeClient final : public FrameClient {
 public:
  void update(float dt) override {
    updates.push_back(dt);
    ++ticks;
  }
  void handle_event(const WindowEvent& event, LoopControl& loop, const Modifiers& m) override {
    events.push_back(event);
    modifiers.push_back(m);
    if (std::holds_alternative<CloseRequested>(event)) loop.end_loop();
  }
  void draw(Canvas& canvas) override {
    ++draws;
    ticks_at_draw.push_back(ticks);
    canvas.clear(Color::from_rgba(10, 10, 10, 255));
    canvas.fill_rounded_rect({10, 10, 100, 50}, 8, box);
    canvas.text({20, 40}, "Still", {.font = FontSlot::default_regular, .size = 20});
    if (changing) box.abgr += 1;  // one more red
  }

  std::vector<float> updates;
  std::vector<WindowEvent> events;
  std::vector<Modifiers> modifiers;
  int ticks = 0;
  int draws = 0;
  std::vector<int> ticks_at_draw;  // the updates before each drawing
  bool changing = false;
  Color box = Color::from_rgba(200, 40, 40, 255);
};

class FrameLoopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto created = FontEngine::with_builtin_fonts();
    ASSERT_TRUE(created);
    fonts_.emplace(std::move(*created));
    window_ = std::make_unique<FakeWindow>(clock_, *fonts_);
    raw_window_ = window_.get();
  }

  // Runs until the close request of `round`.
  int run_until(int round) {
    raw_window_->script[round].emplace_back(CloseRequested{});
    // The loop owns the window; it is kept so that the test can look at the window afterwards.
    loop_.emplace(client_, clock_);
    const int status = loop_->run([this] { return std::move(window_); });
    stats_ = loop_->stats();
    return status;
  }
  std::vector<WindowEvent> events_of_kind(auto predicate) {
    std::vector<WindowEvent> out;
    for (const auto& e : client_.events) {
      if (predicate(e)) out.push_back(e);
    }
    return out;
  }

  FakeClock clock_;
  std::optional<FontEngine> fonts_;
  std::unique_ptr<FakeWindow> window_;
  FakeWindow* raw_window_ = nullptr;
  FakeClient client_;
  std::optional<FrameLoop> loop_;
  FrameStats stats_;
};

TEST_F(FrameLoopTest, TicksAreFixedAndPacedBySleeping) {
  const auto start = clock_.time;
  EXPECT_EQ(run_until(10), 0);
  ASSERT_EQ(client_.ticks, 10);
  for (float dt : client_.updates) EXPECT_EQ(dt, 0.016666666f);
  // Nothing takes time here, so every tick sleeps the whole period.
  ASSERT_EQ(clock_.sleeps.size(), 10u);
  for (auto sleep : clock_.sleeps) EXPECT_EQ(sleep, nanoseconds(16'666'666));
  EXPECT_EQ(clock_.time - start, 10 * kFramePeriod);
  // The first frame is drawn as the window opens, then a redraw follows every tick; the last
  // tick's redraw is never reached.
  EXPECT_EQ(client_.draws, 10);
}

TEST_F(FrameLoopTest, TheSleepIsWhatIsLeftOfThePeriod) {
  client_.changing = true;
  raw_window_->present_cost = std::chrono::milliseconds(10);
  run_until(5);
  // Every tick follows a 10 ms present, the first one too: the first frame is drawn as the
  // window opens.
  ASSERT_EQ(clock_.sleeps.size(), 5u);
  for (std::size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(clock_.sleeps[i], kFramePeriod - std::chrono::milliseconds(10));
  }
}

TEST_F(FrameLoopTest, SlowFramesAreFollowedByTheTicksTheyOwe) {
  client_.changing = true;
  raw_window_->present_cost = 2 * kFramePeriod;  // a GPU at 30 frames per second
  const auto start = clock_.time;
  run_until(31);
  double story_seconds = 0;
  for (float dt : client_.updates) story_seconds += dt;
  EXPECT_EQ(clock_.sleeps.size(), 0u) << "every tick follows a frame that took too long";
  // Two periods for each of the 31 frames (the first drawn as the window opens): each is
  // followed by its own tick and the one it owes, so the story keeps to the clock.
  EXPECT_EQ(clock_.time - start, 62 * kFramePeriod);
  EXPECT_EQ(client_.ticks, 62);
  EXPECT_EQ(stats_.ticks_owed, 31u);
  for (float dt : client_.updates) EXPECT_EQ(dt, 0.016666666f);
  EXPECT_NEAR(story_seconds, 62.0 / 60, 1e-5);
}

TEST_F(FrameLoopTest, ALongFrameOwesAtMostAQuarterOfASecond) {
  client_.changing = true;
  using std::chrono::milliseconds;
  // The second frame takes 100 ms (six periods and 4 ns), the fourth a whole second.
  raw_window_->present_costs = {milliseconds(0), milliseconds(100), milliseconds(0),
                                milliseconds(1000), milliseconds(0)};
  run_until(5);
  // The ticks run before each drawing: one per frame, five more after the 100 ms frame, and
  // after the long one only the fifteen of a quarter of a second.
  EXPECT_EQ(client_.ticks_at_draw, (std::vector<int>{0, 1, 7, 8, 24}));
  EXPECT_EQ(stats_.ticks_owed, 20u);
  // What was left under a period after the 100 ms frame is taken from the next sleep; the rest
  // of the long frame is forgiven, and the frame after it sleeps a whole period again.
  ASSERT_EQ(clock_.sleeps.size(), 3u);
  EXPECT_EQ(clock_.sleeps[0], kFramePeriod);
  EXPECT_EQ(clock_.sleeps[1], kFramePeriod - nanoseconds(4));
  EXPECT_EQ(clock_.sleeps[2], kFramePeriod);
}

TEST_F(FrameLoopTest, KeysAreDroppedWithin50MillisecondsOfFocus) {
  const KeyInput press{.key = Key::right, .text = {}, .pressed = true, .repeat = false};
  auto& script = raw_window_->script;
  script[1] = {Focused{true}, press};   // at the focus: dropped
  script[3] = {press};                  // 33 ms later: dropped
  script[5] = {press};                  // 67 ms later: seen
  script[6] = {Focused{false}, press};  // losing focus lifts the block at once: seen
  script[7] = {Focused{true}, press};   // a new block: dropped
  script[8] = {CursorMoved{1, 2}};      // other events pass during the block
  run_until(11);
  const auto keys =
      events_of_kind([](const auto& e) { return std::holds_alternative<KeyInput>(e); });
  EXPECT_EQ(keys.size(), 2u);
  EXPECT_EQ(stats_.keys_blocked, 3u);
  const auto focus =
      events_of_kind([](const auto& e) { return std::holds_alternative<Focused>(e); });
  EXPECT_EQ(focus.size(), 3u) << "focus events themselves reach the client";
  EXPECT_EQ(
      events_of_kind([](const auto& e) { return std::holds_alternative<CursorMoved>(e); }).size(),
      1u);
}

TEST_F(FrameLoopTest, ModifierChangesAreHandedOnWithEveryLaterEvent) {
  const Modifiers control{.shift = false, .control = true, .alt = false, .super = false};
  raw_window_->script[1] = {
      ModifiersChanged{control},
      KeyInput{.key = Key::character, .text = "s", .pressed = true, .repeat = false}};
  run_until(2);
  // The opening Resized, then the change itself, the key and the close request.
  ASSERT_EQ(client_.modifiers.size(), 4u);
  EXPECT_EQ(client_.modifiers[0], Modifiers{});
  EXPECT_EQ(client_.modifiers[1], control);
  EXPECT_EQ(client_.modifiers[2], control);
  EXPECT_EQ(client_.modifiers[3], control);
}

TEST_F(FrameLoopTest, ResizingKeepsEachDimensionAtLeastOnePixel) {
  raw_window_->script[2] = {Resized{300, 0}};
  raw_window_->script[4] = {Resized{0, 0}, Resized{800, 450}};
  run_until(6);
  // The window's own size first, when it opens; then each reported size, raised to 1.
  EXPECT_EQ(raw_window_->resizes,
            (std::vector<PixelSize>{{640, 360}, {300, 1}, {1, 1}, {800, 450}}));
  // The client sees the sizes as reported, the opening size before any other event.
  ASSERT_FALSE(client_.events.empty());
  EXPECT_EQ(client_.events.front(), WindowEvent(Resized{640, 360}));
  const auto resized =
      events_of_kind([](const auto& e) { return std::holds_alternative<Resized>(e); });
  ASSERT_EQ(resized.size(), 4u);
  EXPECT_EQ(std::get<Resized>(resized[1]), (Resized{300, 0}));
  // The loop goes on, and frames are recorded at the new size.
  EXPECT_EQ(client_.ticks, 6);
  EXPECT_EQ(raw_window_->presented_sizes.back(), (PixelSize{800, 450}));
}

TEST_F(FrameLoopTest, TheEndComesWithNoFurtherTickOrDraw) {
  raw_window_->script[3] = {CloseRequested{}, CursorMoved{5, 5}};
  run_until(9);
  EXPECT_EQ(client_.ticks, 3);
  EXPECT_EQ(client_.draws, 3);
  EXPECT_FALSE(std::holds_alternative<CursorMoved>(client_.events.back()))
      << "events after the end are not handed over";
}

TEST_F(FrameLoopTest, AFailedOpeningEndsWithStatusOne) {
  FrameLoop loop(client_, clock_);
  EXPECT_EQ(loop.run([] { return std::unique_ptr<WindowSurface>(); }), 1);
  EXPECT_EQ(client_.ticks, 0);
  EXPECT_EQ(client_.draws, 0);
  EXPECT_TRUE(client_.events.empty());
}

TEST_F(FrameLoopTest, AStillScreenIsPresentedOnce) {
  raw_window_->script[10] = {Exposed{}};
  raw_window_->script[20] = {Resized{640, 360}};
  run_until(30);
  EXPECT_EQ(client_.draws, 30) << "the client still draws every frame";
  // The first frame, and one after the exposure and after the resize.
  EXPECT_EQ(stats_.presents, 3u);
  EXPECT_EQ(stats_.still_frames_skipped, 27u);
}

TEST_F(FrameLoopTest, AChangingScreenIsPresentedEveryFrame) {
  client_.changing = true;
  run_until(30);
  EXPECT_EQ(stats_.presents, 30u);
  EXPECT_EQ(stats_.still_frames_skipped, 0u);
}

TEST_F(FrameLoopTest, AFrameNotAcquiredIsTriedAgainOnTheNextRedraw) {
  raw_window_->results = {PresentResult::presented, PresentResult::not_acquired,
                          PresentResult::not_acquired};
  // The second draw is identical to the first but the window's content may have changed.
  raw_window_->script[2] = {Exposed{}};
  run_until(8);
  EXPECT_EQ(stats_.frames_not_acquired, 2u);
  // Presented, failed, failed, then presented again; the rest are still.
  EXPECT_EQ(stats_.presents, 2u);
  EXPECT_EQ(stats_.still_frames_skipped, 4u);
}

// ---------------------------------------------------------------------------------------------
// Waiting while the client needs no update

// A client whose one timer is an alarm that rings once `alarm` seconds of story time have
// passed (the sum of its updates); without an alarm no update changes anything. An event of
// the pointer moving sets the alarm, `on_event` seconds on from the story time then.
class AlarmClient final : public FrameClient {
 public:
  explicit AlarmClient(Clock& clock) : clock_(clock) {}

  void update(float dt) override {
    story += dt;
    ++updates;
    if (alarm && story >= *alarm) {
      rings.push_back({updates, clock_.now()});
      alarm.reset();
    }
  }
  void handle_event(const WindowEvent& event, LoopControl& loop, const Modifiers&) override {
    if (std::holds_alternative<CloseRequested>(event)) {
      loop.end_loop();
      return;
    }
    updates_at_event.push_back(updates);
    if (on_event && std::holds_alternative<CursorMoved>(event)) alarm = story + *on_event;
  }
  void draw(Canvas& canvas) override {
    ++draws;
    canvas.clear(Color::from_rgba(10, 10, 10, 255));
  }
  nanoseconds next_update_due() const override {
    if (ticking) return nanoseconds{0};
    if (!alarm) return kNoUpdateDue;
    return nanoseconds(static_cast<std::int64_t>(std::max(*alarm - story, 0.0) * 1e9));
  }

  struct Ring {
    int updates;
    nanoseconds at;
    friend bool operator==(const Ring&, const Ring&) = default;
  };
  bool ticking = false;  // asks for every update, as a client that does not tell
  std::optional<double> alarm;
  std::optional<double> on_event;
  double story = 0;
  int updates = 0;
  int draws = 0;
  std::vector<int> updates_at_event;
  std::vector<Ring> rings;

 private:
  Clock& clock_;
};

class FrameLoopWaitTest : public FrameLoopTest {
 protected:
  // Runs the alarm client until a close request `seconds` after the start; the clock's start
  // is at `start_`.
  FrameStats run_alarm(AlarmClient& client, double seconds) {
    window_ = std::make_unique<FakeWindow>(clock_, *fonts_);
    raw_window_ = window_.get();
    for (auto& event : timed_) raw_window_->timed.push_back(event);
    raw_window_->timed.emplace_back(at(seconds), CloseRequested{});
    clock_.time = start_;
    FrameLoop loop(client, clock_);
    loop.run([this] { return std::move(window_); });
    // The window goes with the loop.
    wait_timeouts_ = raw_window_->wait_timeouts;
    return loop.stats();
  }
  nanoseconds at(double seconds) const {
    return start_ + nanoseconds(static_cast<std::int64_t>(seconds * 1e9));
  }

  const nanoseconds start_{1'000'000'000};
  std::vector<std::pair<nanoseconds, WindowEvent>> timed_;
  std::vector<std::optional<nanoseconds>> wait_timeouts_;
};

// A timer rings on the same update, at the same instant, as when the loop ticks throughout:
// short and long ones, and one longer than the most the loop runs at once after a wait.
TEST_F(FrameLoopWaitTest, ATimerRingsOnTheUpdateAndAtTheInstantItWouldWhenTicking) {
  for (const double alarm : {0.03, 0.5, 0.51, 10.0}) {
    SCOPED_TRACE(alarm);
    AlarmClient ticking(clock_);
    ticking.ticking = true;
    ticking.alarm = alarm;
    const FrameStats ticked = run_alarm(ticking, alarm + 1);
    AlarmClient waiting(clock_);
    waiting.alarm = alarm;
    const FrameStats waited = run_alarm(waiting, alarm + 1);
    ASSERT_EQ(ticking.rings.size(), 1u);
    EXPECT_EQ(waiting.rings, ticking.rings);
    EXPECT_EQ(ticked.waits, 0u);
    // Every update before the ring was owed to the timer; none was dropped.
    EXPECT_LE(waited.ticks, 3u + static_cast<std::uint64_t>(waiting.rings[0].updates));
    if (alarm > 0.1) {
      EXPECT_GT(waited.waits, 0u);
      EXPECT_GT(waited.ticks_after_wait, 0u);
      EXPECT_LT(waiting.draws, ticking.draws / 4);
    }
    // No wait is longer than the updates the loop runs at once.
    for (const auto& timeout : wait_timeouts_) {
      if (timeout) {
        EXPECT_LT(*timeout, kMostOwed);
      }
    }
  }
}

// With nothing to do the loop waits for events, runs no update and draws once, and the time
// waited is not made up afterwards: a timer an event starts counts from the event.
TEST_F(FrameLoopWaitTest, AStillClientWaitsForEventsAndOwesNothingForTheWait) {
  timed_ = {{at(10), CursorMoved{1, 1}}};
  AlarmClient client(clock_);
  client.on_event = 0.1;
  const FrameStats stats = run_alarm(client, 20);
  // The opening Resized, and the pointer's move ten seconds later, both before any update.
  EXPECT_EQ(client.updates_at_event, (std::vector<int>{0, 0}));
  EXPECT_EQ(wait_timeouts_.front(), std::nullopt);
  // The alarm rings on the update that takes the story 0.1 s on from the event, due that many
  // periods after it, less one.
  int updates = 0;
  for (double story = 0; story < 0.1; ++updates)
    story += std::chrono::duration<float>(kFramePeriod).count();
  ASSERT_EQ(client.rings.size(), 1u);
  EXPECT_EQ(client.rings[0], (AlarmClient::Ring{updates, at(10) + (updates - 1) * kFramePeriod}));
  EXPECT_EQ(stats.ticks, static_cast<std::uint64_t>(updates));
}

// An event that comes while the loop waits for a timer is handed over after the updates due
// by then, and the timer still rings on time.
TEST_F(FrameLoopWaitTest, AnEventDuringAWaitComesAfterTheUpdatesDueByThen) {
  timed_ = {{at(0.4), CursorMoved{1, 1}}};
  AlarmClient ticking(clock_);
  ticking.ticking = true;
  ticking.alarm = 1.0;
  run_alarm(ticking, 2);
  AlarmClient waiting(clock_);
  waiting.alarm = 1.0;
  run_alarm(waiting, 2);
  // Update k is due (k - 1) periods after the start: 25 of them by 0.4 s.
  EXPECT_EQ(waiting.updates_at_event, (std::vector<int>{0, 25}));
  EXPECT_EQ(waiting.rings, ticking.rings);
}

}  // namespace
}  // namespace quillon
