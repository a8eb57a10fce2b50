// What pictures cost in memory through the real window (needs a display; under Xvfb the GPU is
// Mesa's software rasteriser, so textures live in the process): a story whose every block shows
// a picture of its own is read to its end, a frame drawn and presented after every step, and
// the process's resident memory is sampled after each frame. The figures are the highest
// sample and its growth over the memory before the story's first frame.
#include <SDL.h>
#include <SDL_image.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "shell/run_window.hpp"
#include "shell/sdl_window.hpp"
#include "story_frame.hpp"

namespace quillon {
namespace {

// The process's resident memory now, in bytes.
double resident_bytes() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE));
}

class BenchWindow {
 public:
  static SdlWindow* get() {
    static BenchWindow instance;
    return instance.window_.get();
  }

 private:
  BenchWindow() {
    if (std::getenv("DISPLAY") == nullptr) return;
    prepare_window_environment();
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return;
    ShellOptions options;
    options.width = 1280;
    options.height = 720;
    window_ = SdlWindow::open(options, diagnostics_);
  }
  ~BenchWindow() {
    window_.reset();
    SDL_Quit();
  }
  CollectedDiagnostics diagnostics_;
  std::unique_ptr<SdlWindow> window_;
};

// A JPEG of `size` pixels whose colours depend on `seed`, so that no two are alike.
void write_jpeg(const std::filesystem::path& path, int size, int seed) {
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, size, size, 24, SDL_PIXELFORMAT_RGB24);
  auto* pixels = static_cast<std::uint8_t*>(surface->pixels);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      std::uint8_t* p = pixels + y * surface->pitch + x * 3;
      p[0] = static_cast<std::uint8_t>(x / 4 + seed * 7);
      p[1] = static_cast<std::uint8_t>(y / 4 + seed * 13);
      p[2] = static_cast<std::uint8_t>((x ^ y) / 8 + seed);
    }
  }
  IMG_SaveJPG(surface, path.c_str(), 85);
  SDL_FreeSurface(surface);
}

// A JPEG of a few hundred bytes whose frame header announces `announced` x `announced` pixels:
// a decoder that trusts it makes a picture of that size from almost no data.
void write_announcing_jpeg(const std::filesystem::path& path, int announced, int seed) {
  write_jpeg(path, 16, seed);
  std::string bytes;
  {
    std::ifstream in(path, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  for (std::size_t i = 2; i + 9 < bytes.size(); ++i) {
    if (static_cast<unsigned char>(bytes[i]) == 0xFF &&
        static_cast<unsigned char>(bytes[i + 1]) == 0xC0) {
      bytes[i + 5] = static_cast<char>(announced >> 8);
      bytes[i + 6] = static_cast<char>(announced & 0xFF);
      bytes[i + 7] = static_cast<char>(announced >> 8);
      bytes[i + 8] = static_cast<char>(announced & 0xFF);
      break;
    }
  }
  std::ofstream(path, std::ios::binary) << bytes;
}

// One block a picture: the block's line shows picture i.
std::string picture_story(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) {
    text += "Ann:\n";
    text += "- Image:Back:day p" + std::to_string(i) + ".jpg\n";
    if (i == 0) text += "- Object:Background:image Back\n";
    text += "Picture " + std::to_string(i) + ".\n\n";
  }
  return text;
}

enum class Pictures { distinct_1024, announcing_8192 };

void read_through(benchmark::State& state, Pictures kind) {
  SdlWindow* window = BenchWindow::get();
  if (window == nullptr) {
    state.SkipWithError("needs a display (run under Xvfb)");
    return;
  }
  const int count = static_cast<int>(state.range(0));
  bench::StoryFrame<OrderedStory> story({
      {"tale.qlx", "# Timing\nline 0\nletter 0.0001\n"},
      {"tale.pk", picture_story(count)},
  });
  for (int i = 0; i < count; ++i) {
    const auto path = story.directory() / ("p" + std::to_string(i) + ".jpg");
    if (kind == Pictures::distinct_1024) {
      write_jpeg(path, 1024, i);
    } else {
      write_announcing_jpeg(path, 8192, i);
    }
  }
  if (std::string error = story.start(); !error.empty()) {
    state.SkipWithError(error.c_str());
    return;
  }
  const double before = resident_bytes();
  double peak = before;
  const auto frame = [&] {
    window->canvas().begin_frame(window->surface_size());
    story.frame(window->canvas());
    window->present(window->canvas().draw_list());
    peak = std::max(peak, resident_bytes());
  };
  for (auto _ : state) {
    story.key(Key::right);  // New
    for (int i = 0; i < count; ++i) {
      frame();
      frame();
      story.key(Key::right);
    }
  }
  constexpr double kMiB = 1 << 20;
  state.counters["peak_rss_mib"] = peak / kMiB;
  state.counters["growth_mib"] = (peak - before) / kMiB;
}

void BM_DistinctPictures(benchmark::State& state) {
  read_through(state, Pictures::distinct_1024);
}
void BM_AnnouncedHugePictures(benchmark::State& state) {
  read_through(state, Pictures::announcing_8192);
}

// The figure is memory, not time: the large cases run one pass. The small ones are what the
// tests' smoke run takes.
BENCHMARK(BM_DistinctPictures)->Arg(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DistinctPictures)->Arg(400)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AnnouncedHugePictures)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AnnouncedHugePictures)->Arg(6)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quillon
