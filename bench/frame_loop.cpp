// What the running frame loop costs the machine: process CPU time over five seconds of a still
// title screen and of a screen that changes every frame, in a real 1280x720 window (needs a
// display; under Xvfb the GPU work is Mesa's software renderer). Measured after the first
// half second, so opening the window is not counted; reported per 10 s of running.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdlib>

#include "shell/run_window.hpp"
#include "shell/title_client.hpp"

namespace quillon {
namespace {

constexpr int kFirstTick = 30;
constexpr int kTicks = kFirstTick + 300;

double process_cpu_seconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// The title screen, ended after kTicks ticks; when `changing`, its background moves every frame.
class TimedTitle final : public FrameClient {
 public:
  explicit TimedTitle(bool changing)
      : title_({.background = Color::from_rgba(20, 24, 40, 255), .title = "Quillon"}),
        changing_(changing) {}
  void update(float dt) override {
    title_.update(dt);
    if (++ticks_ == kFirstTick) cpu_at_start_ = process_cpu_seconds();
    if (ticks_ == kTicks) cpu_seconds_ = process_cpu_seconds() - cpu_at_start_;
  }
  double cpu_seconds() const { return cpu_seconds_; }
  void handle_event(const WindowEvent& event, LoopControl& loop, const Modifiers& m) override {
    title_.handle_event(event, loop, m);
  }
  void draw(Canvas& canvas) override {
    if (ticks_ >= kTicks) {
      // Ending needs the loop's handle, which only events carry; a close request is one.
      SDL_Event quit{};
      quit.type = SDL_QUIT;
      SDL_PushEvent(&quit);
    }
    title_.draw(canvas);
    if (changing_) {
      const float x = static_cast<float>(ticks_ % 600);
      canvas.fill_rounded_rect({x, 600, 80, 40}, 10, Color::from_rgba(200, 200, 60, 255));
    }
  }

 private:
  TitleScreen title_;
  bool changing_;
  int ticks_ = 0;
  double cpu_at_start_ = 0;
  double cpu_seconds_ = 0;
};

void run(benchmark::State& state, bool changing) {
  if (std::getenv("DISPLAY") == nullptr) {
    state.SkipWithError("needs a display (run under Xvfb)");
    return;
  }
  ShellOptions options;
  options.width = 1280;
  options.height = 720;
  double cpu = 0;
  for (auto _ : state) {
    TimedTitle client(changing);
    CollectedDiagnostics diagnostics;
    run_window(options, client, diagnostics);
    cpu += client.cpu_seconds();
  }
  state.counters["cpu_s_per_10s"] =
      cpu / static_cast<double>(state.iterations()) * (600.0 / (kTicks - kFirstTick));
}

void BM_StillTitleScreen(benchmark::State& state) {
  run(state, false);
}
void BM_ChangingScreen(benchmark::State& state) {
  run(state, true);
}
BENCHMARK(BM_StillTitleScreen)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_ChangingScreen)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
}  // namespace quillon
