// The full screen as a reader meets it: F11 and Alt+Enter in the built binary under a private X
// server with a window manager (the full screen is the window manager's to give), the view
// scaled with its aspect kept, and the choice remembered in the settings file for the next
// start.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "e2e/reader.hpp"
#include "e2e/window_process.hpp"
#include "support/temp_dir.hpp"

namespace quillon {
namespace {

using test_support::Rgb;

constexpr int kScreenWidth = 1600;
constexpr int kScreenHeight = 1000;
constexpr Rgb kMagenta{0xff, 0x00, 0xff};  // the toolbar

// A window manager on the test's X server, as every desktop has one; stopped with the object.
class WindowManager {
 public:
  explicit WindowManager(const test_support::Xvfb& xvfb) {
    pid_ = ::fork();
    if (pid_ == 0) {
      ::setenv("DISPLAY", xvfb.display().c_str(), 1);
      std::freopen("/dev/null", "w", stdout);
      std::freopen("/dev/null", "w", stderr);
      ::execlp("openbox", "openbox", static_cast<char*>(nullptr));
      ::_exit(127);
    }
    // It has taken over the screen once it names itself on the root window.
    running_ = test_support::poll_until([&] {
      return xvfb.run("xprop -root _NET_SUPPORTING_WM_CHECK").find("window id") !=
             std::string::npos;
    });
  }
  ~WindowManager() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  WindowManager(const WindowManager&) = delete;
  WindowManager& operator=(const WindowManager&) = delete;

  bool running() const { return running_; }

 private:
  pid_t pid_ = -1;
  bool running_ = false;
};

struct Geometry {
  int x = 0, y = 0, width = 0, height = 0;
};

// Where the window's inside is on the screen. (xdotool's position counts the frame a window
// manager puts around it twice.)
std::optional<Geometry> geometry(const test_support::Xvfb& xvfb, const std::string& window) {
  const std::string out = xvfb.run("xwininfo -id " + window);
  Geometry g;
  const struct {
    const char* label;
    int* value;
  } fields[] = {{"Absolute upper-left X:", &g.x},
                {"Absolute upper-left Y:", &g.y},
                {"Width:", &g.width},
                {"Height:", &g.height}};
  for (const auto& field : fields) {
    const auto at = out.find(field.label);
    if (at == std::string::npos) return std::nullopt;
    *field.value = std::atoi(out.c_str() + at + std::strlen(field.label));
  }
  return g;
}

// The whole screen's pixels, RGB rows from the top.
class Screen {
 public:
  bool take(const test_support::Xvfb& xvfb) {
    pixels_ = xvfb.run("import -silent -window root -depth 8 rgb:-");
    return pixels_.size() == static_cast<std::size_t>(kScreenWidth) * kScreenHeight * 3;
  }
  Rgb at(int x, int y) const {
    const std::size_t i = (static_cast<std::size_t>(y) * kScreenWidth + x) * 3;
    return {static_cast<std::uint8_t>(pixels_[i]), static_cast<std::uint8_t>(pixels_[i + 1]),
            static_cast<std::uint8_t>(pixels_[i + 2])};
  }
  // The first and last x of the colour in row y; none when the row has none of it.
  std::optional<std::pair<int, int>> extent(int y, Rgb colour) const {
    std::optional<std::pair<int, int>> found;
    for (int x = 0; x < kScreenWidth; ++x) {
      if (at(x, y) != colour) continue;
      if (!found) found = std::pair{x, x};
      found->second = x;
    }
    return found;
  }

 private:
  std::string pixels_;
};

class FullscreenE2e : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    xvfb_ = new test_support::Xvfb("1600x1000x24");
    wm_ = new WindowManager(*xvfb_);
  }
  static void TearDownTestSuite() {
    delete wm_;
    delete xvfb_;
  }
  void SetUp() override {
    ASSERT_FALSE(xvfb_->display().empty()) << "Xvfb did not start";
    ASSERT_TRUE(wm_->running()) << "the window manager did not start";
    test_support::Reader::park_pointer(*xvfb_);
    // 16 x 9 view units of 40 pixels; the toolbar is magenta.
    dir_.write("tale.qlx",
               "# Size\nsize 16 9 40\n# Color\nbackground 303030\n# Style\n"
               "toolbar-background ff00ff\n");
    dir_.write("tale.pk", "Ann: Hello there.\n");
  }

  std::unique_ptr<test_support::QuillonProcess> start() {
    auto quillon = std::make_unique<test_support::QuillonProcess>(
        *xvfb_, dir_.path(), std::vector<std::string>{"tale.qlx"}, dir_.path() + "/err.txt");
    window_ = quillon->window();
    if (!window_.empty()) {
      xvfb_->run("xdotool windowfocus --sync " + window_);
      std::this_thread::sleep_for(std::chrono::milliseconds(150));  // past the focus block
    }
    return quillon;
  }
  void key(const std::string& name) { xvfb_->run("xdotool key --delay 40 " + name); }
  bool wait_for_size(int width, int height) {
    return test_support::poll_until([&] {
      const auto g = geometry(*xvfb_, window_);
      return g && g->width == width && g->height == height;
    });
  }
  // Waits until the toolbar is drawn `width` pixels wide across row y, centred on x.
  bool wait_for_toolbar(int y, int centre, int width) {
    return test_support::poll_until([&] {
      if (!screen_.take(*xvfb_)) return false;
      const auto found = screen_.extent(y, kMagenta);
      return found && std::abs(found->second - found->first + 1 - width) <= 3 &&
             std::abs((found->first + found->second + 1) / 2 - centre) <= 2;
    });
  }
  std::string settings() const {
    return test_support::read_bytes(dir_.path() + "/tale.usr").value_or("");
  }

  static test_support::Xvfb* xvfb_;
  static WindowManager* wm_;
  test_support::TempDir dir_;
  std::string window_;
  Screen screen_;
};

test_support::Xvfb* FullscreenE2e::xvfb_ = nullptr;
WindowManager* FullscreenE2e::wm_ = nullptr;

TEST_F(FullscreenE2e, F11FillsTheScreenKeepingTheViewsAspectAndAltEnterComesBack) {
  auto quillon = start();
  ASSERT_FALSE(window_.empty()) << quillon->err();
  const auto windowed = geometry(*xvfb_, window_);
  ASSERT_TRUE(windowed);
  ASSERT_EQ(windowed->width, 640);
  ASSERT_EQ(windowed->height, 360);
  // The toolbar is 7.71 units wide (nine buttons of 0.85, margins of 0.03), 0.3 units above
  // the view's bottom here, at 40 pixels a unit.
  ASSERT_TRUE(wait_for_toolbar(windowed->y + 348, windowed->x + 320, 308));

  key("F11");
  ASSERT_TRUE(wait_for_size(kScreenWidth, kScreenHeight));
  // The 16 x 9 view in 1600 x 1000: 100 pixels a unit, the view 900 high between bands of 50.
  EXPECT_TRUE(wait_for_toolbar(500 + 420, 800, 771));
  EXPECT_EQ(screen_.extent(500 + 460, kMagenta), std::nullopt);  // below the view
  EXPECT_EQ(screen_.at(5, 995), (Rgb{0x30, 0x30, 0x30}));
  EXPECT_EQ(settings(), "show-controls 1\nfullscreen 1\n");

  key("alt+Return");
  ASSERT_TRUE(wait_for_size(640, 360));
  const auto back = geometry(*xvfb_, window_);
  ASSERT_TRUE(back);
  EXPECT_TRUE(wait_for_toolbar(back->y + 348, back->x + 320, 308));
  EXPECT_EQ(settings(), "show-controls 1\n");
  EXPECT_EQ(quillon->terminate(), 0);
  EXPECT_EQ(quillon->err(), "");
}

TEST_F(FullscreenE2e, TheNextStartFillsTheScreenAndF11ComesBackToTheConfiguredSize) {
  dir_.write("tale.usr", "show-controls 1\nfullscreen 1\n");
  auto quillon = start();
  ASSERT_FALSE(window_.empty()) << quillon->err();
  ASSERT_TRUE(wait_for_size(kScreenWidth, kScreenHeight));
  EXPECT_TRUE(wait_for_toolbar(500 + 420, 800, 771));

  // The window manager may hand the full-screen window the focus again once it is drawn: the
  // key waits past the focus block that follows.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  key("F11");
  EXPECT_TRUE(wait_for_size(640, 360));
  EXPECT_TRUE(test_support::poll_until([&] { return settings() == "show-controls 1\n"; }))
      << settings();
  EXPECT_EQ(quillon->terminate(), 0);
  EXPECT_EQ(quillon->err(), "");
}

}  // namespace
}  // namespace quillon
