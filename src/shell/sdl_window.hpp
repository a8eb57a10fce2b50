// The program's one window: an SDL window with a GL ES 3.0 context, the GPU canvas and the
// fonts, opened in a fixed order whose every failure is reported and ends the start. Its events
// are the keyboard's, the mouse's, a touch screen's gestures (event_translation.hpp) and the
// game controllers' (gamepad_input.hpp).
#pragma once

#include <SDL.h>

#include <deque>
#include <memory>
#include <optional>
#include <vector>

#include "fonts/font_engine.hpp"
#include "shell/back_buffer_copy.hpp"
#include "shell/draw_list_canvas.hpp"
#include "shell/event_translation.hpp"
#include "shell/frame_loop.hpp"
#include "shell/gamepad_input.hpp"
#include "shell/gl_renderer.hpp"
#include "shell/glyph_atlas.hpp"
#include "shell/image_store.hpp"
#include "shell/shell_options.hpp"
#include "util/diagnostics.hpp"

namespace quillon {

class SdlWindow final : public WindowSurface, private FrameReadback {
 public:
  // Needs SDL's video subsystem initialised. Reports the failing step through `diagnostics` and
  // returns nothing then; a configured font that cannot be used is reported and skipped.
  static std::unique_ptr<SdlWindow> open(const ShellOptions& options, Diagnostics& diagnostics);
  ~SdlWindow() override;

  std::optional<WindowEvent> poll_event() override;
  std::optional<WindowEvent> wait_event(std::optional<std::chrono::nanoseconds> timeout) override;
  void resize(PixelSize size) override;
  PixelSize surface_size() const override { return surface_size_; }
  DrawListCanvas& canvas() override { return canvas_; }
  PresentResult present(const DrawList& frame) override;
  bool set_fullscreen(bool on) override;
  std::optional<bool> fullscreen() const override;

  Uint32 id() const { return SDL_GetWindowID(window_.get()); }
  FontEngine& fonts() { return fonts_; }
  ImageStore& images() { return images_; }
  // When on, every present keeps a copy of the rendered pixels (RGBA, rows from the top).
  void set_capture(bool on) { capture_ = on; }
  const std::vector<std::uint8_t>& last_capture() const { return last_capture_; }
  int last_draw_calls() const { return renderer_.last_draw_calls(); }
  std::size_t texture_count() const { return renderer_.texture_count(); }
  const std::vector<PixelRect>& last_damage() const { return renderer_.last_damage(); }
  // Whether presents copy from a back buffer that is never swapped (else they swap).
  bool presents_by_copy() const { return back_buffer_copy_.has_value(); }
  // When on, every present draws the whole frame instead of what changed.
  void set_full_redraw(bool on) { renderer_.set_full_redraw(on); }

 private:
  // The canvas's snapshots: the list so far rendered apart from the frames the window keeps.
  std::vector<std::uint8_t> read_back(const DrawList& list) override {
    return renderer_.render_apart(list, atlas_, images_);
  }

  struct WindowDeleter {
    void operator()(SDL_Window* window) const { SDL_DestroyWindow(window); }
  };
  struct ContextDeleter {
    void operator()(void* context) const { SDL_GL_DeleteContext(context); }
  };
  using WindowHandle = std::unique_ptr<SDL_Window, WindowDeleter>;
  using ContextHandle = std::unique_ptr<void, ContextDeleter>;

  SdlWindow(WindowHandle window, ContextHandle context, GlRenderer renderer, FontEngine fonts,
            int max_texture, std::optional<BackBufferCopy> back_buffer_copy,
            std::optional<PixelSize> windowed_size);
  // Adds what `event` means to the window's events to the pending ones.
  void queue_translated(const SDL_Event& event);
  // Adds the repeats of the controllers' held directions that are due.
  void queue_gamepad_repeats();

  // Declared in the order of opening, so they are torn down in reverse (GL objects before the
  // context, the context before the window).
  WindowHandle window_;
  ContextHandle context_;
  GlRenderer renderer_;
  FontEngine fonts_;
  GlyphAtlas atlas_;
  ImageStore images_;
  DrawListCanvas canvas_;
  PixelSize surface_size_;
  std::deque<WindowEvent> pending_;
  Modifiers modifiers_;
  TouchGestures touches_;
  Gamepads gamepads_;
  // The window's size to come back to from the full screen; none when it was maximised, which
  // the window system restores by itself.
  std::optional<PixelSize> windowed_size_;
  bool capture_ = false;
  std::vector<std::uint8_t> last_capture_;
  bool shown_ = false;  // the window opens hidden and is shown with its first frame
  // Set when the window presents by copying from its back buffer: then only what changed is
  // copied, unless the window system lost what the window showed.
  std::optional<BackBufferCopy> back_buffer_copy_;
  bool contents_lost_ = true;
  PixelSize back_buffer_size_;  // as of the last swap
};

}  // namespace quillon
