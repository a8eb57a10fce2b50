// The shell's entry: connects to the display, opens the window when the loop starts, runs the
// frame loop with the client until it ends the loop, and returns the exit-status cell.
#pragma once

#include <expected>
#include <memory>

#include "canvas/frame_client.hpp"
#include "shell/image_store.hpp"
#include "shell/shell_options.hpp"
#include "util/diagnostics.hpp"

namespace quillon {

// 0 after the client ended the loop; 1 when there is no display server or the window, GPU,
// canvas or built-in fonts could not be set up (reported through `diagnostics`).
int run_window(const ShellOptions& options, FrameClient& client, Diagnostics& diagnostics);

// Settles what the window system's libraries read from the environment; call it before other
// threads run, as the environment must not change while another thread reads it (the window
// steps below call it too, for programs with one thread). It also sets up the image decoders,
// which decode_image and predecode_images then use from any thread. The X input method is given no
// compose sequences to load (the program reads keys, not composed text). Without a session
// message bus, the
// bus library would fork a helper to start one for this process alone (SDL asks for the bus
// when it looks for input methods), which costs the start-up a fork of the whole process; it is
// told instead that there is none. A session that has a bus is left as it is.
void prepare_window_environment();

class GlWarmUp;
class SdlSession;
class SdlWindow;

// The window could not be prepared; what failed has been reported.
struct WindowUnavailable {};

// The same in two steps, so that the display connection, the window and the GPU come up
// before the client exists (while the story loads on another thread): the window is opened
// hidden and shown with the first frame of run(), so a window that is never run is never seen.
// The GL driver is warmed up on another thread meanwhile (gl_warm_up.hpp).
// Both steps belong to the thread that runs the program's events (the main thread).
class PreparedWindow {
 public:
  // Connects and opens the window; failures are reported through `diagnostics` here.
  static std::expected<PreparedWindow, WindowUnavailable> open(const ShellOptions& options,
                                                               Diagnostics& diagnostics);
  ~PreparedWindow();
  PreparedWindow(PreparedWindow&&) noexcept;
  PreparedWindow& operator=(PreparedWindow&&) = delete;

  // Hands the canvas images decoded ahead for the first frames.
  void adopt_images(PredecodedImages images);

  // Runs the frame loop with the client in the prepared window, as run_window does. Once only:
  // the loop takes the window, and a second run returns 1 at once.
  int run(FrameClient& client);

 private:
  PreparedWindow(std::unique_ptr<GlWarmUp> warm_up, std::unique_ptr<SdlSession> sdl,
                 std::unique_ptr<SdlWindow> window);

  std::unique_ptr<GlWarmUp> warm_up_;  // while the window opens
  std::unique_ptr<SdlSession> sdl_;
  std::unique_ptr<SdlWindow> window_;
};

}  // namespace quillon
