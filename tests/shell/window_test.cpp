// The real window under a private X server: its title and size, a rendered frame read back
// pixel by pixel, the configured-font messages, and the end without a display.
#include <SDL.h>
#include <SDL_image.h>
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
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

// Each suite runs its own X server with one screen of Screen::kSize.
template <typename Screen>
class ScreenTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    xvfb_ = new test_support::Xvfb(Screen::kSize);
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

template <typename Screen>
test_support::Xvfb* ScreenTest<Screen>::xvfb_ = nullptr;

struct RoomyScreen {
  static constexpr const char* kSize = "1600x1000x24";
};
using WindowTest = ScreenTest<RoomyScreen>;

// Smaller than the default window of 1920 x 1080, and of another shape.
struct LaptopScreen {
  static constexpr const char* kSize = "1280x800x24";
};
using SmallScreenTest = ScreenTest<LaptopScreen>;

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

// Once uploaded, an image's pixels are let go on the CPU. A released image's texture is deleted
// before the next frame, and drawing its handle draws nothing; an image loaded after it gets a
// handle of its own.
TEST_F(WindowTest, AReleasedImageLeavesTheGpu) {
  test_support::TempDir dir;
  const std::string green = dir.path() + "/green.png";
  const std::string blue = dir.path() + "/blue.png";
  write_image(green, 16, Color::from_rgba(0, 200, 0, 255), false);
  write_image(blue, 16, Color::from_rgba(0, 0, 220, 255), false);
  auto window = open(sized(320, 180));
  ASSERT_TRUE(window);
  window->set_capture(true);
  const Color background = Color::from_rgba(20, 30, 40, 255);
  const auto frame = [&](std::initializer_list<ImageId> images) {
    window->canvas().begin_frame(window->surface_size());
    window->canvas().clear(background);
    float x = 10;
    for (ImageId image : images) {
      window->canvas().fill_image_rect(image, {x, 10, 64, 64}, 1);
      x += 100;
    }
    ASSERT_EQ(window->present(window->canvas().draw_list()), PresentResult::presented);
  };
  const auto first = window->canvas().load_image(green);
  const auto second = window->canvas().load_image(blue);
  ASSERT_TRUE(first && second);
  EXPECT_GT(window->images().pixel_bytes(), 0u);
  frame({first->id, second->id});
  EXPECT_EQ(window->texture_count(), 2u);
  // Uploaded, the pixels live in the textures alone.
  EXPECT_EQ(window->images().pixel_bytes(), 0u);

  window->canvas().release_image(first->id);
  frame({first->id, second->id});
  EXPECT_EQ(window->texture_count(), 1u);
  const Pixels pixels{window->last_capture(), window->surface_size()};
  EXPECT_TRUE(near(pixels.at(40, 40), background)) << describe(pixels.at(40, 40));
  EXPECT_TRUE(near(pixels.at(140, 40), Color::from_rgba(0, 0, 220, 255)));

  const auto third = window->canvas().load_image(green);
  ASSERT_TRUE(third);
  EXPECT_NE(third->id, first->id);
  frame({third->id});
  EXPECT_EQ(window->texture_count(), 2u);
  const Pixels again{window->last_capture(), window->surface_size()};
  EXPECT_TRUE(near(again.at(40, 40), Color::from_rgba(0, 200, 0, 255)));
}

// A snapshot in the middle of a frame holds what was drawn before it (an image first drawn in
// that frame too), reduced; the frame goes on to the window unchanged, and the next frame, drawn
// only where it differs, still comes out right.
TEST_F(WindowTest, ASnapshotReadsBackTheFrameSoFar) {
  test_support::TempDir dir;
  const std::string green = dir.path() + "/green.png";
  write_image(green, 16, Color::from_rgba(0, 200, 0, 255), false);
  auto window = open(sized(600, 360));
  ASSERT_TRUE(window);
  window->set_capture(true);
  Canvas& canvas = window->canvas();
  const Color background = Color::from_rgba(20, 30, 40, 255);
  const Color red = Color::from_rgba(200, 40, 40, 255);
  const Color cover = Color::from_rgba(0, 0, 220, 255);
  const auto scene = [&] {
    window->canvas().begin_frame(window->surface_size());
    canvas.clear(background);
    canvas.fill_rect({0, 0, 300, 360}, red);
  };
  scene();
  const auto image = canvas.load_image(green);
  ASSERT_TRUE(image) << image.error();
  canvas.fill_image_rect(image->id, {300, 0, 300, 360}, 1);
  const std::optional<Picture> picture = canvas.snapshot({100, 60});
  canvas.fill_rect({0, 0, 600, 360}, cover);
  ASSERT_EQ(window->present(window->canvas().draw_list()), PresentResult::presented);

  ASSERT_TRUE(picture);
  ASSERT_EQ(picture->size, (PixelSize{100, 60}));
  const Pixels small{picture->rgba, picture->size};
  EXPECT_TRUE(near(small.at(25, 30), red)) << describe(small.at(25, 30));
  EXPECT_TRUE(near(small.at(75, 30), Color::from_rgba(0, 200, 0, 255)))
      << describe(small.at(75, 30));
  EXPECT_TRUE(near(Pixels{window->last_capture(), window->surface_size()}.at(150, 180), cover));

  scene();
  ASSERT_EQ(window->present(window->canvas().draw_list()), PresentResult::presented);
  const Pixels next{window->last_capture(), window->surface_size()};
  EXPECT_TRUE(near(next.at(150, 180), red)) << describe(next.at(150, 180));
  EXPECT_TRUE(near(next.at(450, 180), background)) << describe(next.at(450, 180));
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

TEST_F(WindowTest, AWindowThatCannotBeCreatedIsReported) {
  // Without its GL library SDL cannot make a GL window.
  ::setenv("SDL_OPENGL_LIBRARY", "/nonexistent/libGL.so", 1);
  auto window = SdlWindow::open(sized(640, 360), diagnostics_);
  ::unsetenv("SDL_OPENGL_LIBRARY");
  EXPECT_FALSE(window);
  ASSERT_EQ(diagnostics_.lines.size(), 1u);
  EXPECT_EQ(diagnostics_.lines[0].rfind("Failed to create window: ", 0), 0u)
      << diagnostics_.lines[0];
}

// A window larger than the screen opens within it, scaled down with its aspect ratio kept and
// centred, and the surface the player draws on has the fitted size.
TEST_F(SmallScreenTest, ATooLargeWindowOpensScaledDownToTheScreen) {
  const struct {
    std::uint64_t width, height;
    const char* position;
    const char* geometry;
    PixelSize surface;
  } cases[] = {
      {1920, 1080, "Position: 0,40 ", "Geometry: 1280x720", {1280, 720}},
      {900, 1200, "Position: 340,0 ", "Geometry: 600x800", {600, 800}},
      {100000, 100, "Position: 0,399 ", "Geometry: 1280x1", {1280, 1}},
  };
  for (const auto& c : cases) {
    auto window = open(sized(c.width, c.height));
    ASSERT_TRUE(window) << c.geometry;
    EXPECT_TRUE(diagnostics_.lines.empty());
    EXPECT_EQ(window->surface_size(), c.surface);
    // The window is shown with its first frame.
    window->canvas().begin_frame(window->surface_size());
    window->canvas().clear(Color::from_rgba(0, 0, 0, 255));
    ASSERT_EQ(window->present(window->canvas().draw_list()), PresentResult::presented);
    const std::string id = xvfb_->run("xdotool search --sync --onlyvisible --name '^Quillon$'");
    ASSERT_FALSE(id.empty());
    const std::string geometry = xvfb_->run("xdotool getwindowgeometry " + id);
    EXPECT_NE(geometry.find(c.position), std::string::npos) << geometry;
    EXPECT_NE(geometry.find(c.geometry), std::string::npos) << geometry;
  }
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

// Writes a PNG of `width` x `height` pixels with a pattern in every channel, so that filtering
// and scaling show in the result.
void write_pattern(const std::string& path, int width, int height, int seed, bool alpha) {
  SDL_Surface* surface =
      SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
  auto* pixels = static_cast<std::uint8_t*>(surface->pixels);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      std::uint8_t* p = pixels + y * surface->pitch + x * 4;
      p[0] = static_cast<std::uint8_t>(x * 7 + seed);
      p[1] = static_cast<std::uint8_t>(y * 5 + x * y % 13);
      p[2] = static_cast<std::uint8_t>((x ^ y) * 3 + seed * 11);
      p[3] = alpha ? static_cast<std::uint8_t>(x * 255 / width) : 255;
    }
  }
  IMG_SavePNG(surface, path.c_str());
  SDL_FreeSurface(surface);
}

// What the X server shows in the window, as RGBA rows from the top (alpha 255), read over the
// connection SDL holds; empty when it cannot be read.
std::vector<std::uint8_t> shown_pixels(SdlWindow& window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(SDL_GetWindowFromID(window.id()), &info)) return {};
  void* x11 = ::dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
  if (x11 == nullptr) return {};
  auto get_image = reinterpret_cast<XImage* (*)(Display*, Drawable, int, int, unsigned, unsigned,
                                                unsigned long, int)>(::dlsym(x11, "XGetImage"));
  std::vector<std::uint8_t> pixels;
  const PixelSize size = window.surface_size();
  XImage* image = get_image == nullptr ? nullptr
                                       : get_image(info.info.x11.display, info.info.x11.window, 0,
                                                   0, size.width, size.height, ~0UL, ZPixmap);
  if (image != nullptr && image->bits_per_pixel == 32 && image->red_mask == 0xff0000 &&
      image->blue_mask == 0xff) {
    pixels.reserve(static_cast<std::size_t>(size.width) * size.height * 4);
    for (int y = 0; y < size.height; ++y) {
      for (int x = 0; x < size.width; ++x) {
        std::uint32_t value;
        std::memcpy(&value, image->data + y * image->bytes_per_line + x * 4, 4);
        pixels.insert(pixels.end(), {static_cast<std::uint8_t>(value >> 16),
                                     static_cast<std::uint8_t>(value >> 8),
                                     static_cast<std::uint8_t>(value), 255});
      }
    }
  }
  if (image != nullptr) image->f.destroy_image(image);
  ::dlclose(x11);
  return pixels;
}

std::size_t differing_bytes(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b,
                            bool colour_only) {
  if (a.size() != b.size()) return std::max(a.size(), b.size());
  std::size_t differing = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    differing += (!colour_only || i % 4 != 3) && a[i] != b[i];
  }
  return differing;
}

class PresentPathTest : public WindowTest, public ::testing::WithParamInterface<PresentPath> {};

// Both ways of keeping frames: in the back buffer, copied to the window (the software renderer
// under Xvfb), and in an offscreen target, swapped.
TEST_P(PresentPathTest, RedrawingWhatChangedGivesTheSamePixelsAsAFullRedraw) {
  test_support::TempDir dir;
  write_pattern(dir.path() + "/back.png", 1280, 720, 3, false);  // drawn smaller
  write_pattern(dir.path() + "/front.png", 200, 300, 40, true);  // drawn larger, see-through
  ShellOptions options = sized(640, 360);
  options.present_path = GetParam();
  auto window = open(options);
  ASSERT_TRUE(window);
  EXPECT_EQ(window->presents_by_copy(), GetParam() == PresentPath::automatic);
  window->set_capture(true);
  Canvas& canvas = window->canvas();
  const auto back = canvas.load_image(dir.path() + "/back.png");
  const auto front = canvas.load_image(dir.path() + "/front.png");
  ASSERT_TRUE(back && front);

  // A reader's frames: a line revealed letter by letter over two picture layers, the layer in
  // front fading and moving, a box outline growing, the toolbar's highlight moving, a line
  // cleared, and a new clear colour.
  const std::string line = "The lantern swung while the ferryman counted the coins.";
  struct Step {
    std::size_t shown;
    float front_opacity = 1;
    float front_x = 300;
    float outline = 2;
    int highlight = 0;
    bool cleared = false;
    Color clear = Color::from_rgba(0, 0, 0, 255);
  };
  std::vector<Step> steps;
  for (std::size_t shown = 0; shown <= 12; ++shown) steps.push_back({shown});
  steps.push_back({12, 0.5f});
  steps.push_back({12, 0.5f, 310.5f});
  steps.push_back({13, 0.5f, 310.5f, 3.5f});
  steps.push_back({13, 0.5f, 310.5f, 3.5f, 2});
  steps.push_back({13, 0.5f, 310.5f, 3.5f, 2, true});
  steps.push_back({14, 0.5f, 310.5f, 3.5f, 2, false});
  steps.push_back({14, 0.5f, 310.5f, 3.5f, 2, false, Color::from_rgba(30, 0, 60, 255)});
  const auto draw = [&](const Step& step) {
    window->canvas().begin_frame(window->surface_size());
    canvas.clear(step.clear);
    canvas.fill_image_rect(back->id, {0, 0, 640, 360}, 1);
    canvas.fill_image_rect(front->id, {step.front_x, 20, 200.5f, 300}, step.front_opacity);
    const Rect box{20, 240, 600, 100};
    canvas.fill_rounded_rect(box, 14, Color::from_rgba(10, 10, 30, 190));
    canvas.stroke_rounded_rect(box, 14, step.outline, Color::from_rgba(240, 240, 255, 255));
    if (!step.cleared) {
      canvas.text({40, 280}, std::string_view(line).substr(0, step.shown),
                  {.size = 22, .color = Color::from_rgba(255, 250, 230, 255)});
    }
    for (int i = 0; i < 4; ++i) {
      const Color fill = i == step.highlight ? Color::from_rgba(200, 180, 60, 255)
                                             : Color::from_rgba(60, 60, 70, 220);
      canvas.fill_rounded_rect({480.0f + i * 36, 8, 30, 22}, 6, fill);
    }
    ASSERT_EQ(window->present(window->canvas().draw_list()), PresentResult::presented);
  };

  std::vector<std::vector<std::uint8_t>> changed_only;
  long long largest_reveal = 0;
  for (std::size_t i = 0; i < steps.size(); ++i) {
    draw(steps[i]);
    changed_only.push_back(window->last_capture());
    // The window shows what was drawn, though only the changes reached it.
    EXPECT_EQ(differing_bytes(shown_pixels(*window), changed_only.back(), true), 0u)
        << "shown at step " << i;
    long long area = 0;
    for (const PixelRect& rect : window->last_damage()) area += 1LL * rect.width * rect.height;
    if (i > 0 && i <= 12) largest_reveal = std::max(largest_reveal, area);
  }
  // The reveal redrew a letter's worth of pixels, not the screen.
  EXPECT_GT(largest_reveal, 0);
  EXPECT_LT(largest_reveal, 40 * 40);

  window->set_full_redraw(true);
  for (std::size_t i = 0; i < steps.size(); ++i) {
    draw(steps[i]);
    ASSERT_EQ(window->last_damage(), std::vector<PixelRect>{(PixelRect{0, 0, 640, 360})});
    EXPECT_EQ(differing_bytes(window->last_capture(), changed_only[i], false), 0u) << "step " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(BothWays, PresentPathTest,
                         ::testing::Values(PresentPath::automatic, PresentPath::offscreen_swap),
                         [](const auto& info) {
                           return info.param == PresentPath::automatic ? "BackBufferCopied"
                                                                       : "OffscreenSwapped";
                         });

TEST_F(WindowTest, ACopiedBackBufferFollowsTheWindowThroughResizes) {
  auto window = open(sized(320, 200));
  ASSERT_TRUE(window);
  ASSERT_TRUE(window->presents_by_copy()) << "the software renderer under Xvfb copies";
  window->set_capture(true);
  int frame = 0;
  const auto present = [&](PixelSize size) {
    window->canvas().begin_frame(size);
    Canvas& canvas = window->canvas();
    canvas.clear(Color::from_rgba(10, 20, 30, 255));
    canvas.fill_rounded_rect({10, 10, static_cast<float>(size.width) - 20, 40}, 8,
                             Color::from_rgba(200, 100, 50, 255));
    canvas.text({20, static_cast<float>(size.height) - 20}, "frame " + std::to_string(++frame),
                {.size = 18, .color = Color::from_rgba(255, 255, 255, 255)});
    return window->present(window->canvas().draw_list());
  };
  const auto resize_to = [&](int width, int height) {
    SDL_SetWindowSize(SDL_GetWindowFromID(window->id()), width, height);
    for (int i = 0; i < 50 && window->surface_size() != PixelSize{width, height}; ++i) {
      while (auto event = window->poll_event()) {
        if (const auto* resized = std::get_if<Resized>(&*event)) {
          window->resize({resized->width, resized->height});
        }
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_EQ(window->surface_size(), (PixelSize{width, height}));
  };
  ASSERT_EQ(present({320, 200}), PresentResult::presented);
  EXPECT_EQ(differing_bytes(shown_pixels(*window), window->last_capture(), true), 0u);
  for (const PixelSize size : {PixelSize{400, 300}, PixelSize{240, 150}}) {
    resize_to(size.width, size.height);
    for (int i = 0; i < 2; ++i) {
      ASSERT_EQ(present(size), PresentResult::presented);
      EXPECT_EQ(differing_bytes(shown_pixels(*window), window->last_capture(), true), 0u)
          << size.width << "x" << size.height << " present " << i;
    }
  }
  // Frames larger than the window, as when it shrinks again before its frame is drawn: the
  // copies are refused, and the program goes on.
  window->resize({500, 400});
  for (int i = 0; i < 3; ++i) ASSERT_EQ(present({500, 400}), PresentResult::presented);
  while (window->poll_event()) {
  }
  window->resize({240, 150});
  for (int i = 0; i < 2; ++i) ASSERT_EQ(present({240, 150}), PresentResult::presented);
  EXPECT_EQ(differing_bytes(shown_pixels(*window), window->last_capture(), true), 0u);
}

TEST_F(WindowTest, RunWindowEndsOnACloseRequest) {
  TearDown();  // run_window owns SDL's set-up itself
  TitleScreen title({.title = "Quillon"});
  ClosingTitle client(title);
  EXPECT_EQ(run_window(sized(320, 180), client, diagnostics_), 0);
  EXPECT_TRUE(diagnostics_.lines.empty());
  // The request comes after the fifth tick. On a busy machine a slow frame runs the ticks it
  // owes (at most kMostOwed of them) in one go before the loop reads events again, so a few
  // more may run before it sees the request, and all of them before the next draw.
  EXPECT_GE(client.ticks, 5);
  EXPECT_LE(client.ticks, 5 + kMostOwed / kFramePeriod);
  EXPECT_EQ(client.closes, 1);
  // The first as the window opens, then at most one after each frame's ticks.
  EXPECT_GE(client.draws, 1);
  EXPECT_LE(client.draws, 5);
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
