// The real window under a private X server: its title and size, a rendered frame read back
// pixel by pixel, the configured-font messages, and the end without a display.
#include <SDL.h>
#include <SDL_image.h>
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>

#include "fonts/embedded_fonts.hpp"
#include "shell/gl_warm_up.hpp"
#include "shell/run_window.hpp"
#include "shell/sdl_window.hpp"
#include "shell/title_client.hpp"
#include "shell/xvfb.hpp"
#include "support/temp_dir.hpp"

// Last: the X library's macros (None, Bool, Status) would clash with the headers above.
#include <SDL_syswm.h>
#include <X11/Xlib.h>

namespace quillon {
namespace {

class WindowTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    xvfb_ = new test_support::Xvfb();
    ::setenv("DISPLAY", xvfb_->display().c_str(), 1);
    ::unsetenv("WAYLAND_DISPLAY");
  }
  static void TearDownTestSuite() {
    delete xvfb_;
    xvfb_ = nullptr;
  }
  void SetUp() override {
    ASSERT_FALSE(xvfb_->display().empty()) << "Xvfb did not start";
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
  }
  void TearDown() override {
    IMG_Quit();
    SDL_Quit();
  }

  std::unique_ptr<SdlWindow> open(const ShellOptions& options) {
    auto window = SdlWindow::open(options, diagnostics_);
    // Let the window reach the server before anyone looks for it.
    for (int i = 0; i < 20 && window; ++i) {
      while (window->poll_event()) {
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return window;
  }

  static test_support::Xvfb* xvfb_;
  CollectedDiagnostics diagnostics_;
};

test_support::Xvfb* WindowTest::xvfb_ = nullptr;

ShellOptions sized(std::uint64_t width, std::uint64_t height) {
  ShellOptions options;
  options.width = width;
  options.height = height;
  return options;
}

// Writes a solid-colour image of `size` pixels as PNG or JPEG.
void write_image(const std::string& path, int size, Color color, bool jpeg) {
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, size, size, 32, SDL_PIXELFORMAT_RGBA32);
  SDL_FillRect(surface, nullptr,
               SDL_MapRGBA(surface->format, color.r(), color.g(), color.b(), color.a()));
  if (jpeg) {
    IMG_SaveJPG(surface, path.c_str(), 95);
  } else {
    IMG_SavePNG(surface, path.c_str());
  }
  SDL_FreeSurface(surface);
}

struct Pixels {
  const std::vector<std::uint8_t>& data;
  PixelSize size;
  Color at(int x, int y) const {
    const std::size_t i = (static_cast<std::size_t>(y) * size.width + x) * 4;
    return Color::from_rgba(data[i], data[i + 1], data[i + 2], data[i + 3]);
  }
};

bool near(Color a, Color b, int tolerance = 12) {
  return std::abs(a.r() - b.r()) <= tolerance && std::abs(a.g() - b.g()) <= tolerance &&
         std::abs(a.b() - b.b()) <= tolerance;
}

std::string describe(Color c) {
  return std::to_string(c.r()) + "," + std::to_string(c.g()) + "," + std::to_string(c.b());
}

TEST_F(WindowTest, OpensTitledWindowOfTheConfiguredSize) {
  auto window = open(sized(640, 360));
  ASSERT_TRUE(window);
  EXPECT_TRUE(diagnostics_.lines.empty());
  EXPECT_EQ(window->surface_size(), (PixelSize{640, 360}));
  const std::string id = xvfb_->run("xdotool search --name '^Quillon$'");
  ASSERT_FALSE(id.empty());
  const std::string geometry = xvfb_->run("xdotool getwindowgeometry " + id);
  EXPECT_NE(geometry.find("Geometry: 640x360"), std::string::npos) << geometry;
}

TEST_F(WindowTest, RendersShapesImagesAndText) {
  test_support::TempDir dir;
  const std::string png = dir.path() + "/green.png";
  const std::string jpeg = dir.path() + "/blue.jpg";
  write_image(png, 16, Color::from_rgba(0, 200, 0, 255), false);
  write_image(jpeg, 16, Color::from_rgba(0, 0, 220, 255), true);

  auto window = open(sized(640, 360));
  ASSERT_TRUE(window);
  window->set_capture(true);
  window->canvas().begin_frame(window->surface_size());
  Canvas& canvas = window->canvas();
  const Color background = Color::from_rgba(20, 30, 40, 255);
  const Color fill = Color::from_rgba(200, 40, 40, 255);
  const Color outline = Color::from_rgba(255, 255, 255, 255);
  canvas.clear(background);
  canvas.fill_rounded_rect({40, 40, 200, 120}, 30, fill);
  canvas.stroke_rounded_rect({40, 40, 200, 120}, 30, 4, outline);
  canvas.stroke_rounded_rect({500, 120, 60, 60}, 0, 4, outline);
  const auto green = canvas.load_image(png);
  const auto blue = canvas.load_image(jpeg);
  ASSERT_TRUE(green) << green.error();
  ASSERT_TRUE(blue) << blue.error();
  EXPECT_EQ(green->width, 16);
  canvas.fill_image_rect(green->id, {300, 40, 64, 64}, 1);
  canvas.fill_image_rect(blue->id, {400, 40, 64, 64}, 1);
  const TextStyle style{.font = FontSlot::default_bold, .size = 48, .color = outline};
  const float advance = canvas.text({40, 300}, "Quillon", style);
  const FontMetrics metrics = canvas.font_metrics(style.font, style.size);
  ASSERT_EQ(window->present(window->canvas().draw_list()), PresentResult::presented);
  EXPECT_LE(window->last_draw_calls(), 3);

  const Pixels pixels{window->last_capture(), window->surface_size()};
  ASSERT_EQ(pixels.data.size(), 640u * 360 * 4);
  const struct {
    int x, y;
    Color expected;
    const char* what;
  } probes[] = {
      {140, 100, fill, "fill inside the box"},
      {140, 40, outline, "outline on the top edge"},
      {40, 100, outline, "outline on the left edge"},
      {43, 43, background, "outside the rounded corner"},
      {20, 100, background, "left of the box"},
      {498, 118, outline, "square outline's outer corner"},
      {501, 121, outline, "square outline's inner corner"},
      {502, 122, background, "inside the square outline"},
      {332, 72, Color::from_rgba(0, 200, 0, 255), "PNG fill"},
      {301, 41, Color::from_rgba(0, 200, 0, 255), "PNG fill at its corner"},
      {296, 72, background, "left of the PNG fill"},
      {432, 72, Color::from_rgba(0, 0, 220, 255), "JPEG fill"},
      {432, 110, background, "below the JPEG fill"},
  };
  for (const auto& probe : probes) {
    const Color got = pixels.at(probe.x, probe.y);
    EXPECT_TRUE(near(got, probe.expected)) << probe.what << ": " << describe(got);
  }

  // Text pixels lie inside the box from the baseline's ascender to its descender.
  int inside = 0, outside = 0;
  for (int y = 200; y < 360; ++y) {
    for (int x = 0; x < 640; ++x) {
      if (!near(pixels.at(x, y), background, 40)) {
        const bool in_box = x >= 38 && x <= 40 + advance + 2 && y >= 300 - metrics.ascender - 1 &&
                            y <= 300 - metrics.descender + 1;
        (in_box ? inside : outside) += 1;
      }
    }
  }
  EXPECT_GT(inside, 500);
  EXPECT_EQ(outside, 0);
}

TEST_F(WindowTest, ConfiguredFontsReplaceOrKeepTheBuiltInOnes) {
  test_support::TempDir dir;
  const std::string not_a_font = dir.write(
      "bold.ttf", std::string(40, '-') + " this is a text, not a font " + std::string(40, '-'));
  const std::string missing = dir.path() + "/missing.ttf";
  const std::string sans = std::string(QUILLON_SOURCE_DIR) + "/resources/DejaVuSans.ttf";
  ShellOptions options = sized(320, 200);
  options.font_paths[slot_index(FontSlot::default_bold)] = not_a_font;
  options.font_paths[slot_index(FontSlot::mono)] = missing;
  options.font_paths[slot_index(FontSlot::mono_italic)] = sans;
  auto window = open(options);
  ASSERT_TRUE(window);
  // The second half of the first line is the font library's own text.
  ASSERT_EQ(diagnostics_.lines.size(), 2u);
  const std::string prefix = "Loading font from " + not_a_font + " failed: ";
  EXPECT_EQ(diagnostics_.lines[0].rfind(prefix, 0), 0u) << diagnostics_.lines[0];
  EXPECT_GT(diagnostics_.lines[0].size(), prefix.size());
  EXPECT_EQ(diagnostics_.lines[1],
            "Loading font from " + missing + " failed: No such file or directory");

  auto builtin = FontEngine::with_builtin_fonts();
  ASSERT_TRUE(builtin);
  FontEngine& fonts = window->fonts();
  for (FontSlot slot : {FontSlot::default_bold, FontSlot::mono}) {
    EXPECT_EQ(fonts.measure(slot, 20, "Wil iii"), builtin->measure(slot, 20, "Wil iii"));
  }
  // The loaded file is proportional: "iii" is narrower than in the mono italic it replaced.
  EXPECT_EQ(fonts.measure(FontSlot::mono_italic, 20, "iii"),
            builtin->measure(FontSlot::default_regular, 20, "iii"));
  EXPECT_LT(fonts.measure(FontSlot::mono_italic, 20, "iii"),
            builtin->measure(FontSlot::mono_italic, 20, "iii"));
}

// Asks the window to close as a window manager's close button does: a WM_DELETE_WINDOW message,
// sent over the X connection SDL holds (through the X library SDL has loaded, so the test needs
// no link of its own).
bool send_close_button(SdlWindow& window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(SDL_GetWindowFromID(window.id()), &info)) return false;
  void* x11 = ::dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
  if (x11 == nullptr) return false;
  auto intern =
      reinterpret_cast<Atom (*)(Display*, const char*, Bool)>(::dlsym(x11, "XInternAtom"));
  auto send = reinterpret_cast<Status (*)(Display*, Window, Bool, long, XEvent*)>(
      ::dlsym(x11, "XSendEvent"));
  auto flush = reinterpret_cast<int (*)(Display*)>(::dlsym(x11, "XFlush"));
  if (intern == nullptr || send == nullptr || flush == nullptr) return false;
  Display* display = info.info.x11.display;
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = info.info.x11.window;
  event.xclient.message_type = intern(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(intern(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  send(display, info.info.x11.window, False, NoEventMask, &event);
  flush(display);
  ::dlclose(x11);
  return true;
}

TEST_F(WindowTest, TheCloseButtonIsOneCloseRequest) {
  auto window = open(sized(320, 180));
  ASSERT_TRUE(window);
  ASSERT_TRUE(send_close_button(*window));
  // Everything the press brings arrives together; a moment more shows nothing follows.
  int closes = 0;
  for (int i = 0; i < 50; ++i) {
    while (auto event = window->poll_event()) {
      closes += std::holds_alternative<CloseRequested>(*event) ? 1 : 0;
    }
    if (closes > 0 && i > 10) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_EQ(closes, 1);
}

TEST_F(WindowTest, TooLargeAWindowIsReported) {
  auto window = SdlWindow::open(sized(100000, 100), diagnostics_);
  EXPECT_FALSE(window);
  ASSERT_EQ(diagnostics_.lines.size(), 1u);
  EXPECT_EQ(diagnostics_.lines[0].rfind("Failed to create window: ", 0), 0u)
      << diagnostics_.lines[0];
}

// The driver's warm-up is not seen: it writes nothing and ends whenever it is let go, before its
// work is done or long after.
TEST(GlWarmUpTest, EndsQuietlyWhenReleasedEarlyOrLate) {
  testing::internal::CaptureStderr();
  {
    GlWarmUp early;
    early.release();
  }
  {
    GlWarmUp late;
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
  }
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

// A client that asks to close the window after a few ticks, as the window manager would.
class ClosingTitle final : public FrameClient {
 public:
  explicit ClosingTitle(TitleScreen& inner) : inner_(inner) {}
  void update(float dt) override {
    inner_.update(dt);
    if (++ticks == 5) {
      SDL_Event quit{};
      quit.type = SDL_QUIT;
      SDL_PushEvent(&quit);
    }
  }
  void handle_event(const WindowEvent& event, LoopControl& loop, const Modifiers& m) override {
    if (std::holds_alternative<CloseRequested>(event)) closes += 1;
    inner_.handle_event(event, loop, m);
  }
  void draw(Canvas& canvas) override {
    inner_.draw(canvas);
    draws += 1;
  }
  int ticks = 0, draws = 0, closes = 0;

 private:
  TitleScreen& inner_;
};

TEST_F(WindowTest, RunWindowEndsOnACloseRequest) {
  TearDown();  // run_window owns SDL's set-up itself
  TitleScreen title({.title = "Quillon"});
  ClosingTitle client(title);
  EXPECT_EQ(run_window(sized(320, 180), client, diagnostics_), 0);
  EXPECT_TRUE(diagnostics_.lines.empty());
  EXPECT_EQ(client.ticks, 5);
  EXPECT_EQ(client.closes, 1);
  EXPECT_EQ(client.draws, 5);  // the first as the window opens, then one after each tick
  SetUp();
}

TEST(WindowWithoutDisplay, PrintsOneLineAndFails) {
  const std::string display = std::getenv("DISPLAY") != nullptr ? std::getenv("DISPLAY") : "";
  ::unsetenv("DISPLAY");
  ::unsetenv("WAYLAND_DISPLAY");
  TitleScreen title({.title = "Quillon"});
  CollectedDiagnostics diagnostics;
  EXPECT_EQ(run_window(sized(320, 180), title, diagnostics), 1);
  ASSERT_EQ(diagnostics.lines.size(), 1u);
  EXPECT_EQ(diagnostics.lines[0].rfind("Cannot open a window: no display server", 0), 0u)
      << diagnostics.lines[0];
  if (!display.empty()) ::setenv("DISPLAY", display.c_str(), 1);
}

}  // namespace
}  // namespace quillon
