// The renderer's program through the program cache in a real window: whatever the cache file
// holds (the program written by a run before, another driver's, a file cut short, random bytes,
// a binary the driver refuses), or when there is no folder to write, the window draws the same
// frame, and afterwards the file holds this driver's program.
#include <GLES3/gl3.h>
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "shell/gl_program.hpp"
#include "shell/program_cache.hpp"
#include "shell/sdl_window.hpp"
#include "shell/xvfb.hpp"
#include "support/temp_dir.hpp"
#include "util/files.hpp"

namespace quillon {
namespace {

class CachedProgramTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    xvfb_ = new test_support::Xvfb("1024x768x24");
    ::setenv("DISPLAY", xvfb_->display().c_str(), 1);
    ::unsetenv("WAYLAND_DISPLAY");
  }
  static void TearDownTestSuite() {
    delete xvfb_;
    xvfb_ = nullptr;
  }
  void SetUp() override {
    ASSERT_FALSE(xvfb_->display().empty()) << "Xvfb did not start";
    if (const char* old = std::getenv("XDG_CACHE_HOME")) old_cache_home_ = old;
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    IMG_Init(IMG_INIT_PNG);
    // An image of two colours, so that a sampler mixed up with another shows.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 16, 16, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(surface, nullptr, SDL_MapRGBA(surface->format, 0, 200, 0, 255));
    SDL_Rect half{0, 0, 16, 8};
    SDL_FillRect(surface, &half, SDL_MapRGBA(surface->format, 0, 0, 220, 255));
    image_ = dir_.path() + "/image.png";
    IMG_SavePNG(surface, image_.c_str());
    SDL_FreeSurface(surface);
  }
  void TearDown() override {
    if (old_cache_home_) {
      ::setenv("XDG_CACHE_HOME", old_cache_home_->c_str(), 1);
    } else {
      ::unsetenv("XDG_CACHE_HOME");
    }
    IMG_Quit();
    SDL_Quit();
  }

  struct Drawn {
    std::vector<std::uint8_t> pixels;
    std::string key;                // the program's key in the window's context
    bool driver_gives_out = false;  // whether the driver offers program binaries
  };

  // Opens a window with the cache folder at `cache_home`, draws shapes, the image and text, and
  // reads the frame back.
  Drawn draw_with_cache_home(const std::string& cache_home) {
    ::setenv("XDG_CACHE_HOME", cache_home.c_str(), 1);
    ShellOptions options;
    options.width = 320;
    options.height = 200;
    auto window = SdlWindow::open(options, diagnostics_);
    if (!window) return {};
    Drawn drawn;
    drawn.key = program_cache_key();
    GLint formats = 0;
    glGetIntegerv(GL_NUM_PROGRAM_BINARY_FORMATS, &formats);
    drawn.driver_gives_out = formats > 0;
    window->set_capture(true);
    Canvas& canvas = window->canvas();
    window->canvas().begin_frame(window->surface_size());
    canvas.clear(Color::from_rgba(20, 30, 40, 255));
    canvas.fill_rounded_rect({20, 20, 120, 80}, 20, Color::from_rgba(200, 40, 40, 255));
    canvas.stroke_rounded_rect({20, 20, 120, 80}, 20, 3, Color::from_rgba(255, 255, 255, 255));
    const auto image = canvas.load_image(image_);
    if (image) canvas.fill_image_rect(image->id, {180, 20, 64, 64}, 1);
    canvas.text({20, 160}, "Quillon",
                TextStyle{.font = FontSlot::default_bold,
                          .size = 32,
                          .color = Color::from_rgba(255, 255, 255, 255)});
    if (window->present(window->canvas().draw_list()) != PresentResult::presented) return {};
    drawn.pixels = window->last_capture();
    return drawn;
  }

  static test_support::Xvfb* xvfb_;
  test_support::TempDir dir_;
  std::string image_;
  std::optional<std::string> old_cache_home_;
  CollectedDiagnostics diagnostics_;
};

test_support::Xvfb* CachedProgramTest::xvfb_ = nullptr;

ino_t inode_of(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 ? info.st_ino : 0;
}

TEST_F(CachedProgramTest, DrawsTheSameWhateverTheCacheFileHolds) {
  const std::string home = dir_.path() + "/cache";
  const std::string file = home + "/quillon/shader-program";
  // Without a file: compiled, then written.
  const Drawn first = draw_with_cache_home(home);
  ASSERT_FALSE(first.pixels.empty());
  if (!first.driver_gives_out) GTEST_SKIP() << "the driver offers no program binaries";
  const std::string written = read_file(file).value_or("");
  const auto program = decode_program_file(written, first.key);
  ASSERT_TRUE(program) << "a whole file under the program's key";

  std::string random_bytes(written.size(), '\0');
  for (std::size_t i = 0; i < random_bytes.size(); ++i) {
    random_bytes[i] = static_cast<char>((i * 2654435761u) >> 13);
  }
  std::string refused = program->bytes;
  for (std::size_t i = 0; i < refused.size(); i += 3) refused[i] = static_cast<char>(~refused[i]);
  const struct {
    const char* what;
    std::string bytes;
    bool kept;  // the file is used as it is, not written again
  } cases[] = {
      {"the program written before", written, true},
      {"another driver's", encode_program_file(first.key + " (older)", *program), false},
      {"a file cut short", written.substr(0, written.size() / 2), false},
      {"random bytes", random_bytes, false},
      {"a binary the driver refuses", encode_program_file(first.key, {program->format, refused}),
       false},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(write_file_atomically(file, c.bytes));
    const ino_t before = inode_of(file);
    const Drawn drawn = draw_with_cache_home(home);
    EXPECT_TRUE(drawn.pixels == first.pixels) << c.what << ": another frame";
    const std::string after = read_file(file).value_or("");
    EXPECT_TRUE(decode_program_file(after, first.key)) << c.what << ": not this program's file";
    EXPECT_EQ(inode_of(file) == before, c.kept) << c.what;
  }

  // No folder that can be written: no cache, the same frame.
  const std::string not_a_folder = dir_.write("not-a-folder", "");
  EXPECT_TRUE(draw_with_cache_home(not_a_folder).pixels == first.pixels);
  EXPECT_TRUE(diagnostics_.lines.empty());
}

}  // namespace
}  // namespace quillon
