#include "shell/run_window.hpp"

#include <SDL.h>
#include <SDL_image.h>
#include <malloc.h>
#include <unistd.h>

#include <cstdlib>
#include <expected>
#include <memory>
#include <string>

#include "shell/frame_loop.hpp"
#include "shell/gl_warm_up.hpp"
#include "shell/sdl_window.hpp"

namespace quillon {
namespace {

// Only the program's own lines reach standard error.
void ignore_sdl_log(void*, int, SDL_LogPriority, const char*) {}

bool is_set(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0';
}

bool is_absolute(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && value[0] == '/';
}

// A Wayland client library finds its compositor through an inherited socket, an absolute socket
// path, or a socket name inside the runtime directory (an absolute path). Asked to connect by
// name without such a directory, it complains on standard error, so it is not asked then.
bool wayland_reachable() {
  return is_set("WAYLAND_SOCKET") || is_absolute("WAYLAND_DISPLAY") ||
         is_absolute("XDG_RUNTIME_DIR");
}

// The display servers worth trying. Without one SDL would fall back to the console's graphics
// device, which is no desktop window.
std::string display_drivers() {
  std::string drivers;
  if (is_set("DISPLAY")) drivers = "x11";
  if (wayland_reachable()) drivers += drivers.empty() ? "wayland" : ",wayland";
  return drivers;
}

}  // namespace

void prepare_window_environment() {
  // The program reads keys, never composed text (text input stays off), so the X input method
  // need not parse the locale's table of compose sequences, thousands of lines, at every start.
  if (!is_set("XCOMPOSEFILE")) ::setenv("XCOMPOSEFILE", "/dev/null", 0);
  // Pictures come and go in blocks of megabytes (decoded pixels, the decoder's surfaces, the
  // GL driver's textures). The C library would raise the size from which it maps a block by
  // itself to the largest block freed, and then keep the memory of pictures let go for its
  // heap, which grows by hundreds of megabytes over a story of many pictures: a fixed size
  // hands every large block back to the system when it is freed. A megabyte, not the library's
  // starting 128 KiB: the shader compiler frees hundreds of blocks between the two while the
  // first frame is made, and each unmapping stops every rasteriser thread to flush its address
  // translations (20 ms more to the first frame); a picture's pixels are megabytes anyway.
  ::mallopt(M_MMAP_THRESHOLD, 1024 * 1024);
  // The image library notes which decoders it has set up in flags of its own, which every JPEG
  // load reads and writes again: set once here, before other threads decode, they only ever
  // take the same value after that.
  IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
  // The GL driver's window-system library would tell standard error about what it tries and
  // gives up on (the warm-up's context of no window may not be available).
  if (!is_set("EGL_LOG_LEVEL")) ::setenv("EGL_LOG_LEVEL", "fatal", 0);
  if (is_set("DBUS_SESSION_BUS_ADDRESS")) return;
  // The bus library's own default when the variable is unset: the runtime directory's socket.
  if (is_absolute("XDG_RUNTIME_DIR")) {
    const std::string socket = std::string(std::getenv("XDG_RUNTIME_DIR")) + "/bus";
    if (::access(socket.c_str(), F_OK) == 0) return;
  }
  // An address of no known transport: connecting fails at once, without starting anything.
  ::setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 0);
}

// SDL's video subsystem, from its start to its end.
class SdlSession {
 public:
  // Settles the environment, chooses the display drivers to try and starts SDL's video
  // subsystem; the text of what stood in the way otherwise.
  static std::expected<std::unique_ptr<SdlSession>, std::string> open() {
    prepare_window_environment();
    SDL_LogSetOutputFunction(ignore_sdl_log, nullptr);
    if (!is_set("SDL_VIDEODRIVER")) {
      const std::string drivers = display_drivers();
      if (drivers.empty()) {
        return std::unexpected(
            std::string("DISPLAY is not set, and no Wayland socket can be found"));
      }
      SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
    }
    // A desktop window like any other: the screen saver may start while the reader is away,
    // and the compositor keeps compositing it.
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return std::unexpected(std::string(SDL_GetError()));
    SDL_StopTextInput();
    // Game controllers play the story too; without them the keyboard and the mouse still do.
    SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
    return std::unique_ptr<SdlSession>(new SdlSession());
  }
  ~SdlSession() {
    IMG_Quit();
    SDL_Quit();
  }
  SdlSession(const SdlSession&) = delete;
  SdlSession& operator=(const SdlSession&) = delete;

 private:
  SdlSession() = default;
};

namespace {

// Only where the window will use the GL driver: on a display server SDL is to find by itself.
std::unique_ptr<GlWarmUp> start_warm_up() {
  // The environment is settled before the thread starts, as the driver reads it.
  prepare_window_environment();
  if (is_set("SDL_VIDEODRIVER") || display_drivers().empty()) return nullptr;
  return std::make_unique<GlWarmUp>();
}

}  // namespace

int run_window(const ShellOptions& options, FrameClient& client, Diagnostics& diagnostics) {
  auto window = PreparedWindow::open(options, diagnostics);
  if (!window) return 1;
  return window->run(client);
}

std::expected<PreparedWindow, WindowUnavailable> PreparedWindow::open(const ShellOptions& options,
                                                                      Diagnostics& diagnostics) {
  std::unique_ptr<GlWarmUp> warm_up = start_warm_up();
  auto sdl = SdlSession::open();
  std::unique_ptr<SdlWindow> window;
  if (sdl) {
    window = SdlWindow::open(options, diagnostics);
  } else {
    diagnostics.report("Cannot open a window: no display server (X11 or Wayland) is reachable ({})",
                       sdl.error());
  }
  // The window has compiled its shaders (or never will).
  if (warm_up) warm_up->release();
  if (!window) return std::unexpected(WindowUnavailable{});
  return PreparedWindow(std::move(warm_up), std::move(*sdl), std::move(window));
}

PreparedWindow::PreparedWindow(std::unique_ptr<GlWarmUp> warm_up, std::unique_ptr<SdlSession> sdl,
                               std::unique_ptr<SdlWindow> window)
    : warm_up_(std::move(warm_up)), sdl_(std::move(sdl)), window_(std::move(window)) {}

PreparedWindow::PreparedWindow(PreparedWindow&&) noexcept = default;

// The window goes before the display connection it lives on.
PreparedWindow::~PreparedWindow() {
  window_.reset();
  sdl_.reset();
}

void PreparedWindow::adopt_images(PredecodedImages images) {
  if (window_) window_->images().adopt(std::move(images));
}

int PreparedWindow::run(FrameClient& client) {
  if (!window_) return 1;
  SteadyClock clock;
  FrameLoop loop(client, clock);
  return loop.run([&]() -> std::unique_ptr<WindowSurface> { return std::move(window_); });
}

}  // namespace quillon
