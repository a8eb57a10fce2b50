// Cost of one frame of a screen full of text at 1280x720: recording it on the CPU (shaping,
// line breaking, glyph quads), and recording, rendering and presenting it in a real window
// (needs a display; under Xvfb this is Mesa's software renderer).
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "shell/draw_list_canvas.hpp"
#include "shell/sdl_window.hpp"

namespace quillon {
namespace {

const std::vector<std::string>& paragraphs() {
  static const std::vector<std::string> text = [] {
    const std::string base =
        "The lantern swung in the wind while the ferryman counted the coins twice, as if the "
        "river itself might cheat him. \"Across, then,\" he said at last, and pushed off.";
    std::vector<std::string> out;
    for (int i = 0; i < 12; ++i) out.push_back(std::to_string(i + 1) + ". " + base);
    return out;
  }();
  return text;
}

// Wraps every paragraph into the box the way the dialog text does: one break measurement and
// one draw per visual line. About 1600 glyphs at 1280x720.
void draw_text_screen(Canvas& canvas, int frame) {
  canvas.clear(Color::from_rgba(16, 20, 32, 255));
  canvas.fill_rounded_rect({40, 30, 1200, 660}, 24, Color::from_rgba(0, 0, 0, 160));
  canvas.stroke_rounded_rect({40, 30, 1200, 660}, 24, 3, Color::from_rgba(230, 230, 230, 255));
  const TextStyle style{
      .font = FontSlot::default_regular,
      .size = 24,
      .color = Color::from_rgba(240, 240, 240, static_cast<std::uint8_t>(200 + frame % 50))};
  float y = 80;
  for (const std::string& paragraph : paragraphs()) {
    std::string_view rest = paragraph;
    while (!rest.empty()) {
      const std::size_t n = canvas.break_text(style.font, style.size, rest, 1140);
      if (n == 0) break;
      canvas.text({70, y}, rest.substr(0, n), style);
      rest.remove_prefix(n);
      y += 26;
    }
  }
}

void BM_RecordTextScreen(benchmark::State& state) {
  auto fonts = FontEngine::with_builtin_fonts();
  GlyphAtlas atlas(2048, 4096);
  ImageStore images(4096);
  DrawListCanvas canvas(*fonts, atlas, images);
  int frame = 0;
  for (auto _ : state) {
    canvas.begin_frame({1280, 720});
    draw_text_screen(canvas, frame++);
    benchmark::DoNotOptimize(canvas.draw_list().vertices.data());
  }
  state.counters["glyph_quads"] = static_cast<double>(canvas.draw_list().vertices.size() / 4);
}
BENCHMARK(BM_RecordTextScreen)->Unit(benchmark::kMicrosecond);

void BM_RenderTextScreen(benchmark::State& state) {
  if (std::getenv("DISPLAY") == nullptr) {
    state.SkipWithError("needs a display (run under Xvfb)");
    return;
  }
  SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    state.SkipWithError(SDL_GetError());
    return;
  }
  {
    CollectedDiagnostics diagnostics;
    ShellOptions options;
    options.width = 1280;
    options.height = 720;
    auto window = SdlWindow::open(options, diagnostics);
    if (!window) {
      state.SkipWithError("the window did not open");
    } else {
      SDL_GL_SetSwapInterval(0);
      int frame = 0;
      for (auto _ : state) {
        window->canvas().begin_frame(window->surface_size());
        draw_text_screen(window->canvas(), frame++);
        window->present(window->canvas().draw_list());
      }
      state.counters["gl_draws"] = window->last_draw_calls();
    }
  }
  SDL_Quit();
}
// A fixed iteration count keeps the repetitions alike, which the statistics over them require.
BENCHMARK(BM_RenderTextScreen)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->Iterations(30);

}  // namespace
}  // namespace quillon
