// A reader at the keyboard of a running quillon: keys and clicks through xdotool, the window's
// pixels through ImageMagick's import, and waits that poll for what the reader would see (a
// colour, a file, the end of the program) instead of sleeping for a fixed time.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>

#include "e2e/window_process.hpp"
#include "shell/xvfb.hpp"

namespace quillon::test_support {

struct Rgb {
  std::uint8_t r = 0, g = 0, b = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

inline std::string to_string(const Rgb& c) {
  char text[8];
  std::snprintf(text, sizeof text, "%02x%02x%02x", c.r, c.g, c.b);
  return text;
}

// Calls `done` every 50 ms until it returns true or `timeout` passes; returns its last answer.
template <class Done>
bool poll_until(Done done, std::chrono::milliseconds timeout = std::chrono::seconds(15)) {
  const auto until = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    if (done()) return true;
    if (std::chrono::steady_clock::now() >= until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

inline std::optional<std::string> read_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// One window of the program with its width and height in pixels.
class Reader {
 public:
  Reader(const Xvfb& xvfb, QuillonProcess& quillon, int width, int height)
      : xvfb_(xvfb), quillon_(quillon), width_(width), height_(height) {}

  // Waits for the window, focuses it and lets the first frames and the focus block pass.
  bool open() {
    window_ = quillon_.window();
    if (window_.empty()) return false;
    xvfb_.run("xdotool windowfocus --sync " + window_);
    // A key inside the 50 ms after focus is ignored; wait until something is drawn as well.
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    return poll_until([&] { return shot(); });
  }

  // Presses a key (xdotool names: Right, Escape, ctrl+s, ...). Keys are spaced so that a
  // loaded machine delivers each as a press of its own.
  void key(const std::string& name) {
    xvfb_.run("xdotool key --delay 40 " + name);
    std::this_thread::sleep_for(std::chrono::milliseconds(120));
  }

  // A click at window pixel (x, y); the pointer goes back to its corner afterwards.
  void click(int x, int y, int button = 1) {
    xvfb_.run("xdotool mousemove --window " + window_ + " " + std::to_string(x) + " " +
              std::to_string(y) + " click " + std::to_string(button));
    std::this_thread::sleep_for(std::chrono::milliseconds(120));
    park_pointer(xvfb_);
  }

  // Moves the pointer to window pixel (x, y) and leaves it there.
  void move_pointer(int x, int y) {
    xvfb_.run("xdotool mousemove --window " + window_ + " " + std::to_string(x) + " " +
              std::to_string(y));
    std::this_thread::sleep_for(std::chrono::milliseconds(120));
  }
  // A click where the pointer rests, without moving it.
  void click_in_place(int button = 1) {
    xvfb_.run("xdotool click " + std::to_string(button));
    std::this_thread::sleep_for(std::chrono::milliseconds(120));
  }
  // Whether the pointer is over the window.
  bool pointer_inside() const {
    const std::string where = xvfb_.run("xdotool getmouselocation --shell");
    return where.find("WINDOW=" + window_ + "\n") != std::string::npos;
  }

  // A fresh screenshot of the window; false when it could not be taken.
  bool shot() {
    pixels_ = xvfb_.run("import -silent -window " + window_ + " -depth 8 rgb:-");
    return pixels_.size() == static_cast<std::size_t>(width_) * height_ * 3;
  }

  // The colour at (x, y) of the last screenshot.
  Rgb at(int x, int y) const {
    const std::size_t i = (static_cast<std::size_t>(y) * width_ + x) * 3;
    if (i + 2 >= pixels_.size()) return {};
    return {static_cast<std::uint8_t>(pixels_[i]), static_cast<std::uint8_t>(pixels_[i + 1]),
            static_cast<std::uint8_t>(pixels_[i + 2])};
  }

  // Takes screenshots until `test` holds for one of them.
  template <class Test>
  bool wait_for(Test test, std::chrono::milliseconds timeout = std::chrono::seconds(15)) {
    return poll_until([&] { return shot() && test(*this); }, timeout);
  }
  bool wait_for_pixel(int x, int y, Rgb colour,
                      std::chrono::milliseconds timeout = std::chrono::seconds(15)) {
    return wait_for([&](const Reader& r) { return r.at(x, y) == colour; }, timeout);
  }

  static void park_pointer(const Xvfb& xvfb) { xvfb.run("xdotool mousemove 1599 999"); }

 private:
  const Xvfb& xvfb_;
  QuillonProcess& quillon_;
  int width_;
  int height_;
  std::string window_;
  std::string pixels_;
};

}  // namespace quillon::test_support
