// What rendering the player's screens costs through GL in a real 1280x720 window (needs a
// display; under Xvfb the GPU work is Mesa's software rasteriser): process CPU per presented
// frame, for frames drawn again only where they changed beside full redraws of the same frames.
// The reading screen reveals a letter a tick over two window-sized picture layers; its frames
// are recorded once from the player and presented in turn, so both ways render exactly the same
// frames. The choice list and the load list are still, each frame the same as the one before.
#include <SDL.h>
#include <SDL_image.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "shell/run_window.hpp"
#include "shell/sdl_window.hpp"
#include "story_frame.hpp"

namespace quillon {
namespace {

constexpr int kRecordedFrames = 120;

// One window at a time, opened on first use and again when another present path is asked for.
class BenchWindow {
 public:
  static SdlWindow* get(PresentPath path) {
    static BenchWindow instance;
    return instance.open(path);
  }

 private:
  BenchWindow() {
    if (std::getenv("DISPLAY") == nullptr) return;
    prepare_window_environment();
    sdl_ = SDL_Init(SDL_INIT_VIDEO) == 0;
  }
  ~BenchWindow() {
    window_.reset();
    if (sdl_) SDL_Quit();
  }
  SdlWindow* open(PresentPath path) {
    if (!sdl_) return nullptr;
    if (!window_ || path != path_) {
      window_.reset();
      ShellOptions options;
      options.width = 1280;
      options.height = 720;
      options.present_path = path;
      window_ = SdlWindow::open(options, diagnostics_);
      path_ = path;
    }
    return window_.get();
  }
  bool sdl_ = false;
  CollectedDiagnostics diagnostics_;
  std::unique_ptr<SdlWindow> window_;
  PresentPath path_ = PresentPath::automatic;
};

// A picture with detail in every channel, so that filtering costs what it costs for a photo;
// the front layer is partly see-through.
void write_layer(const std::filesystem::path& path, bool front) {
  constexpr int kWidth = 1920, kHeight = 1080;
  SDL_Surface* surface =
      SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_RGBA32);
  auto* pixels = static_cast<std::uint8_t*>(surface->pixels);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      std::uint8_t* p = pixels + y * surface->pitch + x * 4;
      p[0] = static_cast<std::uint8_t>(x / 4 + (front ? 90 : 0));
      p[1] = static_cast<std::uint8_t>(y / 3 + (x * y) % 7);
      p[2] = static_cast<std::uint8_t>((x ^ y) / 5);
      p[3] = front ? static_cast<std::uint8_t>(x > kWidth / 2 ? 255 : x * 255 / kWidth) : 255;
    }
  }
  IMG_SavePNG(surface, path.c_str());
  SDL_FreeSurface(surface);
}

// The frames of a screen as the player draws them tick after tick into the window's canvas,
// for `count` ticks, each frame the same as the one before left out (the frame loop does not
// present it).
template <StoryEngine E>
std::vector<DrawList> record(SdlWindow& window, bench::StoryFrame<E>& story, int count) {
  std::vector<DrawList> frames;
  for (int i = 0; i < count; ++i) {
    window.canvas().begin_frame(window.surface_size());
    story.frame(window.canvas());
    if (frames.empty() || !same_frame(frames.back(), window.canvas().draw_list())) {
      frames.push_back(window.canvas().draw_list());
    }
  }
  return frames;
}

void present_in_turn(benchmark::State& state, SdlWindow& window,
                     const std::vector<DrawList>& frames, bool full_redraw) {
  window.set_full_redraw(full_redraw);
  window.present(frames.back());  // what the target holds before the first measured frame
  std::size_t next = 0;
  double damaged = 0;
  const double whole = 1280.0 * 720.0;
  for (auto _ : state) {
    window.present(frames[next]);
    next = (next + 1) % frames.size();
    for (const PixelRect& rect : window.last_damage()) damaged += rect.width * rect.height / whole;
  }
  window.set_full_redraw(false);
  state.counters["damaged_share"] = damaged / static_cast<double>(state.iterations());
}

SdlWindow* window_or_skip(benchmark::State& state, PresentPath path = PresentPath::automatic) {
  SdlWindow* window = BenchWindow::get(path);
  if (window == nullptr) state.SkipWithError("needs a display (run under Xvfb)");
  return window;
}

void reading(benchmark::State& state, bool full_redraw, PresentPath path = PresentPath::automatic) {
  SdlWindow* window = window_or_skip(state, path);
  if (window == nullptr) return;
  // A letter every tick, from the first part of the fourth line to its end.
  const auto screen = bench::reading_screen("0.0166667", 0);
  if (!screen) {
    state.SkipWithError(screen.error().c_str());
    return;
  }
  write_layer((*screen)->directory() / "layer0.png", false);
  write_layer((*screen)->directory() / "layer1.png", true);
  const auto frames = record(*window, **screen, kRecordedFrames);
  present_in_turn(state, *window, frames, full_redraw);
  state.counters["frames"] = static_cast<double>(frames.size());
  state.counters["copied"] = window->presents_by_copy();
}

void BM_GlReadingFrameChangedOnly(benchmark::State& state) {
  reading(state, false);
}
void BM_GlReadingFrameFullRedraw(benchmark::State& state) {
  reading(state, true);
}
// The same with frames kept in an offscreen target and the window swapped, as where the
// window cannot be presented by copying from its back buffer.
void BM_GlReadingFrameChangedOnlySwapped(benchmark::State& state) {
  reading(state, false, PresentPath::offscreen_swap);
}
void BM_GlReadingFrameFullRedrawSwapped(benchmark::State& state) {
  reading(state, true, PresentPath::offscreen_swap);
}

template <StoryEngine E>
void still(benchmark::State& state, const bench::Screen<E>& screen, bool full_redraw) {
  SdlWindow* window = window_or_skip(state);
  if (window == nullptr) return;
  if (!screen) {
    state.SkipWithError(screen.error().c_str());
    return;
  }
  present_in_turn(state, *window, record(*window, **screen, 1), full_redraw);
}

void BM_GlChoiceFrameChangedOnly(benchmark::State& state) {
  still(state, bench::choice_screen(), false);
}
void BM_GlChoiceFrameFullRedraw(benchmark::State& state) {
  still(state, bench::choice_screen(), true);
}
void BM_GlLoadListFrameChangedOnly(benchmark::State& state) {
  still(state, bench::load_list_screen(), false);
}
void BM_GlLoadListFrameFullRedraw(benchmark::State& state) {
  still(state, bench::load_list_screen(), true);
}

// Process CPU: the rasteriser's threads count too. Fixed iteration counts (whole turns through
// the reveal's frames where they matter) keep the repetitions alike, which the statistics over
// them require.
BENCHMARK(BM_GlReadingFrameChangedOnly)
    ->MeasureProcessCPUTime()
    ->Iterations(244)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GlReadingFrameFullRedraw)
    ->MeasureProcessCPUTime()
    ->Iterations(30)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GlReadingFrameChangedOnlySwapped)
    ->MeasureProcessCPUTime()
    ->Iterations(61)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GlReadingFrameFullRedrawSwapped)
    ->MeasureProcessCPUTime()
    ->Iterations(30)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GlChoiceFrameChangedOnly)
    ->MeasureProcessCPUTime()
    ->Iterations(200)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GlChoiceFrameFullRedraw)
    ->MeasureProcessCPUTime()
    ->Iterations(40)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GlLoadListFrameChangedOnly)
    ->MeasureProcessCPUTime()
    ->Iterations(200)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GlLoadListFrameFullRedraw)
    ->MeasureProcessCPUTime()
    ->Iterations(40)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quillon
