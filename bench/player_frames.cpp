// Frame budgets of the player's screens at 1280x720: one tick of update plus the draw of the
// whole frame into a RecordingCanvas (real font metrics and line breaking, no rasterising), as
// the frame loop calls them every frame. The screens: reading, with two window-sized image
// layers, the default box with four wrapped lines of markup while the last is revealed, and the
// toolbar; a choice list of six entries; the load list of six save slots.
#include <benchmark/benchmark.h>

#include "canvas/recording_canvas.hpp"
#include "story_frame.hpp"

namespace quillon {
namespace {

using bench::StoryFrame;

// The recording canvas knows the two layers by their headers' sizes alone.
std::optional<RecordingCanvas> canvas_for(const std::filesystem::path& directory) {
  auto canvas = RecordingCanvas::create({1280, 720});
  if (!canvas) return std::nullopt;
  canvas->add_image((directory / "layer0.png").string(), 1920, 1080);
  canvas->add_image((directory / "layer1.png").string(), 1920, 1080);
  return std::move(*canvas);
}

template <StoryEngine E>
void run_frames(benchmark::State& state, const bench::Screen<E>& screen) {
  if (!screen) {
    state.SkipWithError(screen.error().c_str());
    return;
  }
  StoryFrame<E>& story = **screen;
  auto canvas = canvas_for(story.directory());
  if (!canvas) {
    state.SkipWithError("no canvas");
    return;
  }
  for (auto _ : state) {
    canvas->take_calls();
    story.frame(*canvas);
    benchmark::DoNotOptimize(canvas->calls().data());
  }
  std::size_t images = 0, texts = 0;
  for (const DrawCall& call : canvas->calls()) {
    images += std::holds_alternative<recorded::FillImageRect>(call);
    texts += std::holds_alternative<recorded::Text>(call);
  }
  state.counters["draw_calls"] = static_cast<double>(canvas->calls().size());
  state.counters["images"] = static_cast<double>(images);
  state.counters["texts"] = static_cast<double>(texts);
}

void BM_ReadingFrame(benchmark::State& state) {
  // The fourth line reveals a letter every thousand seconds, so it stays half shown through the
  // whole measurement.
  const auto screen = bench::reading_screen("1000", 50);
  run_frames(state, screen);
  if (screen) {
    const RevealState& reveal = std::get<screen::Reading>((*screen)->player().screen()).reveal;
    state.counters["revealing_line"] = reveal.revealing ? static_cast<double>(reveal.line) : -1;
    state.counters["letters_shown"] = static_cast<double>(reveal.shown);
  }
}
BENCHMARK(BM_ReadingFrame)->Unit(benchmark::kMicrosecond);

void BM_ChoiceFrame(benchmark::State& state) {
  run_frames(state, bench::choice_screen());
}
BENCHMARK(BM_ChoiceFrame)->Unit(benchmark::kMicrosecond);

void BM_LoadListFrame(benchmark::State& state) {
  run_frames(state, bench::load_list_screen());
}
BENCHMARK(BM_LoadListFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace quillon
