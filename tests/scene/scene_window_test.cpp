// A reading frame drawn through the real window under a private X server: a background image,
// a character placed by an anchor, and the default dialog box with a name tag and a partly
// revealed line, checked at pixels a reader would look at.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "layout/layout_drawing.hpp"
#include "scene/scene_drawing.hpp"
#include "shell/sdl_window.hpp"
#include "shell/xvfb.hpp"
#include "support/temp_dir.hpp"

namespace quillon {
namespace {

// Saves an image of one flat colour, so a probe anywhere inside the drawn picture expects the same
// value and scaling cannot change it.
void write_png(const std::string& path, int width, int height, Color color) {
  SDL_Surface* surface =
      SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
  SDL_FillRect(surface, nullptr,
               SDL_MapRGBA(surface->format, color.r(), color.g(), color.b(), color.a()));
  IMG_SavePNG(surface, path.c_str());
  SDL_FreeSurface(surface);
}

// Compares red, green and blue one by one and ignores alpha. The slack of 12 absorbs small
// rendering differences but cannot confuse the test's colours: sky and coat differ by 170 in red.
bool near(Color a, Color b, int tolerance = 12) {
  return std::abs(a.r() - b.r()) <= tolerance && std::abs(a.g() - b.g()) <= tolerance &&
         std::abs(a.b() - b.b()) <= tolerance;
}

// All three channels must pass 128, so sky (blue 200, red 30) and coat (red 200, green 40) do not
// count, while white text does.
bool bright(Color c) {
  return c.r() > 128 && c.g() > 128 && c.b() > 128;
}

TEST(SceneWindow, AReadingFrameLooksRight) {
  test_support::Xvfb xvfb;
  ASSERT_FALSE(xvfb.display().empty()) << "Xvfb did not start";
  ::setenv("DISPLAY", xvfb.display().c_str(), 1);
  ::unsetenv("WAYLAND_DISPLAY");
  // The display variables and this hint have to be in place before SDL_Init, which picks the video
  // driver.
  SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
  ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
  IMG_Init(IMG_INIT_PNG);

  test_support::TempDir dir;
  const Color sky = Color::from_rgba(30, 60, 200, 255);
  const Color coat = Color::from_rgba(200, 40, 40, 255);
  write_png(dir.path() + "/sky.png", 64, 36, sky);
  write_png(dir.path() + "/ann.png", 40, 80, coat);

  SceneSettings scene;
  const auto set = [&](SettingTarget target, SettingData value) {
    scene.apply(SettingChange{SettingKey{std::move(target), std::nullopt}, std::move(value)},
                SettingLevel::dialog);
  };
  const auto g = [](std::uint32_t i) { return static_cast<GroupIndex>(i); };
  const auto o = [](std::uint32_t i) { return static_cast<ObjectIndex>(i); };
  set(ImageKey{g(0), VariantIndex{}}, SettingData{std::string("sky.png")});
  set(ImageKey{g(1), VariantIndex{}}, SettingData{std::string("ann.png")});
  set(ObjectImageKey{o(0)}, SettingData{std::optional<GroupIndex>(g(0))});
  set(ObjectImageKey{o(1)}, SettingData{std::optional<GroupIndex>(g(1))});
  set(ObjectLayoutKey{o(1), ObjectLayoutField::scale}, SettingData{0.5f});
  set(AnchorKey{g(1), AnchorIndex{}}, SettingData{Position{-0.5f, 0}});
  set(ObjectAnchorKey{o(1)}, SettingData{std::optional<AnchorIndex>(AnchorIndex{})});

  CollectedDiagnostics diagnostics;
  ShellOptions options;
  options.width = 800;
  options.height = 450;
  {
    // The window lives in this inner block so that it is destroyed before SDL_Quit runs.
    auto window = SdlWindow::open(options, diagnostics);
    ASSERT_TRUE(window);
    // Handles events for at least 200 ms, giving the window time to settle before its surface size
    // is read.
    for (int i = 0; i < 20; ++i) {
      while (window->poll_event()) {
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Capturing is switched on before the frame is presented, since the pixels are read back from
    // last_capture afterwards.
    window->set_capture(true);
    Canvas& canvas = window->canvas();
    window->canvas().begin_frame(window->surface_size());
    // The middle of the 800x450 surface, from which the scene's positions are measured.
    canvas.set_origin({400, 225});
    const ViewGeometry geometry = view_geometry(16, 9, window->surface_size());
    // 800 / 16 and 450 / 9 both give 50, so the view fills the surface without bars. The pixel
    // positions probed below depend on this unit.
    ASSERT_EQ(geometry.unit, 50);
    ImageCache images(dir.path());
    // The scene goes first, so the dialog box lands on top of it.
    draw_scene(canvas, scene, "Ann", ViewState{}, geometry, images, diagnostics);
    const std::string_view lines[] = {"Hello there, _traveller_. The ferry leaves at dawn."};
    draw_default_box(canvas, scene.layout_box(LayoutBoxName::main, "Ann"),
                     scene.color_set(ColorArea::dialog, ColorState::normal, "Ann"), geometry.unit,
                     BoxText{.lines = lines,
                             .reveal = RevealPosition{.line = 0, .shown = 5},
                             .name = scene.shown_name("Ann")});
    ASSERT_EQ(window->present(window->canvas().draw_list()), PresentResult::presented);
    EXPECT_TRUE(diagnostics.lines.empty());
    if (const char* shot = std::getenv("QUILLON_SCENE_SHOT")) {
      xvfb.run(std::string("import -window root ") + shot);
    }

    const auto& data = window->last_capture();
    ASSERT_EQ(data.size(), 800u * 450 * 4);
    const auto at = [&](int x, int y) {
      // Four bytes per pixel, row after row from the top: (40, 40) starts at (40 * 800 + 40) * 4 =
      // 128160.
      const std::size_t i = (static_cast<std::size_t>(y) * 800 + x) * 4;
      return Color::from_rgba(data[i], data[i + 1], data[i + 2], data[i + 3]);
    };
    const Color black = Color::from_rgba(0, 0, 0, 255);
    EXPECT_TRUE(near(at(40, 40), sky)) << "the background image covers the view";
    // This probe and the next work as a pair: coat at 500 with sky at 420 rules out a picture
    // merely wide enough to cover both.
    EXPECT_TRUE(near(at(500, 200), coat)) << "the character, moved right by its anchor";
    EXPECT_TRUE(near(at(420, 200), sky)) << "where the character would be without the anchor";
    EXPECT_TRUE(near(at(650, 410), black)) << "the box's fill";
    EXPECT_TRUE(near(at(650, 300), sky)) << "above the box";

    // Box top edge at y 325, the text from x 112.5 ("Hello" only), the name tag on the edge.
    const float hello = canvas.measure_text(FontSlot::default_regular, 50.0f / 3, "Hello");
    int text = 0, beyond = 0, over_edge = 0, name = 0;
    for (int y = 300; y < 380; ++y) {
      for (int x = 105; x < 680; ++x) {
        if (!bright(at(x, y))) continue;
        // The tag's area is tested first because it overlaps the other bands: a pixel at y 320
        // would otherwise count as over_edge and one at y 331 as text. Outside it, rows 323 to 330
        // go uncounted, which keeps the box's edge at 325 out of the totals.
        if (y >= 318 && y <= 332 && x >= 110 && x < 150) {
          name += 1;  // the pill's outline and the name
        } else if (y < 323) {
          over_edge += 1;
        } else if (y > 330 && y < 360) {
          (x <= 112.5f + hello + 2 ? text : beyond) += 1;
        }
      }
    }
    // These two minimums show that something was drawn at all; the zero checks after them would
    // also pass on an empty box.
    EXPECT_GT(name, 20);
    EXPECT_GT(text, 60);
    EXPECT_EQ(beyond, 0) << "only the revealed part is drawn";
    EXPECT_EQ(over_edge, 0) << "the first line stays inside the box";
  }
  IMG_Quit();
  SDL_Quit();
}

}  // namespace
}  // namespace quillon
