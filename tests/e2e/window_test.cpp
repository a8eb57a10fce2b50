// The window as a reader meets it: the built binary on a small story under a private X server,
// its title, size and pixels, the configured-font messages, and the end on a close request.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>

#include "e2e/window_process.hpp"
#include "support/temp_dir.hpp"

namespace quillon {
namespace {

class WindowE2e : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { xvfb_ = new test_support::Xvfb(); }
  static void TearDownTestSuite() {
    delete xvfb_;
    xvfb_ = nullptr;
  }
  void SetUp() override {
    ASSERT_FALSE(xvfb_->display().empty()) << "Xvfb did not start";
    // Out of the way of any window, before the program starts.
    xvfb_->run("xdotool mousemove 0 0");
    dir_.write("tale.pk", "Ann: Hello there.\n");
  }

  // Pixels of the window, RGB rows from the top, through the X server as a reader sees them.
  std::string screenshot(const std::string& window) {
    return xvfb_->run("import -silent -window " + window + " -depth 8 rgb:-");
  }

  static test_support::Xvfb* xvfb_;
  test_support::TempDir dir_;
};

test_support::Xvfb* WindowE2e::xvfb_ = nullptr;

TEST_F(WindowE2e, OpensAtTheConfiguredSizeAndEndsOnACloseRequest) {
  dir_.write("tale.qlx", "# Size\nsize 4 3 160\n# Color\nbackground 403020\n");
  test_support::QuillonProcess quillon(*xvfb_, dir_.path(), {"tale.qlx"}, dir_.path() + "/err.txt");
  const std::string window = quillon.window();
  ASSERT_FALSE(window.empty()) << quillon.err();
  const std::string geometry = xvfb_->run("xdotool getwindowgeometry " + window);
  EXPECT_NE(geometry.find("Geometry: 640x480"), std::string::npos) << geometry;

  // The first frames need a moment under the software renderer.
  std::string pixels;
  for (int attempt = 0; attempt < 50; ++attempt) {
    pixels = screenshot(window);
    if (pixels.size() == 640u * 480 * 3 && pixels[0] == 0x40) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  ASSERT_EQ(pixels.size(), 640u * 480 * 3);
  // The background colour (red 40, green 30, blue 20) in a corner...
  EXPECT_EQ(static_cast<unsigned char>(pixels[0]), 0x40);
  EXPECT_EQ(static_cast<unsigned char>(pixels[1]), 0x30);
  EXPECT_EQ(static_cast<unsigned char>(pixels[2]), 0x20);
  // ...and, above the menu, the title in the built-in font: pixels that are not background.
  int title_pixels = 0;
  for (int y = 0; y < 240; ++y) {
    for (int x = 0; x < 640; ++x) {
      const std::size_t i = (static_cast<std::size_t>(y) * 640 + x) * 3;
      if (static_cast<unsigned char>(pixels[i]) != 0x40) ++title_pixels;
    }
  }
  EXPECT_GT(title_pixels, 200);

  EXPECT_EQ(quillon.terminate(), 0);
  EXPECT_EQ(quillon.err(), "");
}

TEST_F(WindowE2e, ConfiguredFontsThatFailKeepTheBuiltInOnes) {
  dir_.write("not-a-font.ttf", std::string(200, '#') + " plain text " + std::string(200, '#'));
  dir_.write("tale.qlx",
             "# Size\nsize 320 180\n# Font\nmono missing.ttf\ndefault-bold not-a-font.ttf\n");
  test_support::QuillonProcess quillon(*xvfb_, dir_.path(), {"tale.qlx"}, dir_.path() + "/err.txt");
  ASSERT_FALSE(quillon.window().empty()) << quillon.err();
  EXPECT_EQ(quillon.terminate(), 0);
  const std::string err = quillon.err();
  // Slot order: default-bold before mono; each message once, with the path as joined to the
  // story's base directory (here the working directory).
  const std::string bold = "Loading font from not-a-font.ttf failed: ";
  const std::string mono = "Loading font from missing.ttf failed: No such file or directory\n";
  const auto bold_at = err.find(bold);
  ASSERT_NE(bold_at, std::string::npos) << err;
  EXPECT_EQ(err.find(bold, bold_at + 1), std::string::npos) << err;
  EXPECT_EQ(err.rfind(mono), err.find(mono)) << err;
  EXPECT_LT(bold_at, err.find(mono)) << err;
  // Nothing else: two lines.
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 2) << err;
}

TEST_F(WindowE2e, WithoutADisplayTheProgramSaysSoAndFails) {
  dir_.write("tale.qlx", "# Size\nsize 320 180\n");
  const std::string runtime_dir = dir_.mkdir("runtime");
  // Whatever the environment points at, nothing but the program's one line reaches the reader.
  const std::string environments[] = {
      "-u DISPLAY -u WAYLAND_DISPLAY -u XDG_RUNTIME_DIR",
      "-u DISPLAY -u XDG_RUNTIME_DIR WAYLAND_DISPLAY=wayland-0",
      "-u DISPLAY XDG_RUNTIME_DIR=relative WAYLAND_DISPLAY=wayland-0",
      "-u DISPLAY -u XDG_RUNTIME_DIR WAYLAND_DISPLAY=" + runtime_dir + "/wayland-0",
      "-u DISPLAY WAYLAND_DISPLAY=wayland-0 XDG_RUNTIME_DIR=" + runtime_dir,
      "-u WAYLAND_DISPLAY -u XDG_RUNTIME_DIR DISPLAY=:9999",
  };
  for (const std::string& environment : environments) {
    const std::string command = "cd " + dir_.path() + " && env " + environment +
                                " SDL_AUDIODRIVER=dummy " + QUILLON_BINARY +
                                " tale.qlx 2>&1 >/dev/null; echo status=$?";
    const std::string out = xvfb_->run(command);
    EXPECT_EQ(out.rfind("Cannot open a window: no display server", 0), 0u) << environment << out;
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 2) << environment << out;
    EXPECT_NE(out.find("status=1"), std::string::npos) << environment << out;
  }
}

}  // namespace
}  // namespace quillon
