#include "shell/sdl_window.hpp"

#include <GLES3/gl3.h>
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstring>
#include <string_view>

#include "shell/event_translation.hpp"
#include "shell/surface_format.hpp"
#include "shell/window_placement.hpp"

namespace quillon {
namespace {

#ifndef GL_FRAMEBUFFER_SRGB_EXT
#define GL_FRAMEBUFFER_SRGB_EXT 0x8DB9
#endif

// The glyph atlas is this wide (or the GPU's limit, if smaller) and grows down to this height.
constexpr int kAtlasSide = 2048;
// Smaller than this and the GPU cannot hold a full-window image at the usual window sizes.
constexpr int kMinimumTextureSize = 2048;

int window_dimension(std::uint64_t pixels) {
  return static_cast<int>(std::min<std::uint64_t>(pixels, INT_MAX));
}

void request_surface_format(const SurfaceFormat& format) {
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, format.red_bits);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, format.green_bits);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, format.blue_bits);
  SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, format.alpha_bits);
  SDL_GL_SetAttribute(SDL_GL_FRAMEBUFFER_SRGB_CAPABLE, format.srgb ? 1 : 0);
}

// A GL ES 3.0 context or later: the version string reads "OpenGL ES 3.x ..." or higher.
bool is_gles3(const char* version) {
  constexpr std::string_view prefix = "OpenGL ES ";
  if (version == nullptr || std::strncmp(version, prefix.data(), prefix.size()) != 0) return false;
  return version[prefix.size()] >= '3' && version[prefix.size()] <= '9';
}

bool has_extension(std::string_view name) {
  GLint count = 0;
  glGetIntegerv(GL_NUM_EXTENSIONS, &count);
  for (GLint i = 0; i < count; ++i) {
    const auto* extension = reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, i));
    if (extension != nullptr && name == extension) return true;
  }
  return false;
}

// Colours must reach the window unchanged. Where the window system handed out an sRGB
// framebuffer anyway, its conversion is switched off when the driver allows it.
void disable_srgb_conversion() {
  GLint encoding = GL_LINEAR;
  glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_BACK,
                                        GL_FRAMEBUFFER_ATTACHMENT_COLOR_ENCODING, &encoding);
  glGetError();  // drivers differ in what they allow to be asked of the default framebuffer
  if (encoding == GL_SRGB && has_extension("GL_EXT_sRGB_write_control")) {
    glDisable(GL_FRAMEBUFFER_SRGB_EXT);
  }
}

}  // namespace

SdlWindow::SdlWindow(WindowHandle window, ContextHandle context, GlRenderer renderer,
                     FontEngine fonts, int max_texture,
                     std::optional<BackBufferCopy> back_buffer_copy,
                     std::optional<PixelSize> windowed_size)
    : window_(std::move(window)),
      context_(std::move(context)),
      renderer_(std::move(renderer)),
      fonts_(std::move(fonts)),
      atlas_(std::min(kAtlasSide, max_texture), std::min(2 * kAtlasSide, max_texture)),
      images_(max_texture),
      canvas_(fonts_, atlas_, images_),
      windowed_size_(windowed_size),
      back_buffer_copy_(std::move(back_buffer_copy)) {
  int width = 0, height = 0;
  SDL_GL_GetDrawableSize(window_.get(), &width, &height);
  surface_size_ = {std::max(width, 1), std::max(height, 1)};
  back_buffer_size_ = surface_size_;
  canvas_.set_readback(this);
}

SdlWindow::~SdlWindow() {
  SDL_GL_MakeCurrent(window_.get(), context_.get());
}

std::unique_ptr<SdlWindow> SdlWindow::open(const ShellOptions& options, Diagnostics& diagnostics) {
  // The close button already says "close" through the window's own event; SDL would follow it
  // with a quit event for the last window, and the reader's one press would arrive twice.
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");

  // 1. The window, with the framebuffer format chosen up front: the window system fixes it
  // when the window is created. It stays hidden until its first frame is ready, so nobody
  // sees it empty. A window larger than the screen opens scaled down to the screen's usable
  // area; the view scales with the window. A window that opens filling the screen keeps that
  // size for when the reader leaves the full screen.
  const auto formats = offered_surface_formats();
  request_surface_format(formats[choose_surface_format(formats)]);
  SDL_Rect usable{};
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) usable = {};
  const auto placed =
      place_window(options.width, options.height,
                   {.x = usable.x, .y = usable.y, .width = usable.w, .height = usable.h});
  const PixelRect rect = placed.value_or(PixelRect{.x = static_cast<int>(SDL_WINDOWPOS_UNDEFINED),
                                                   .y = static_cast<int>(SDL_WINDOWPOS_UNDEFINED),
                                                   .width = window_dimension(options.width),
                                                   .height = window_dimension(options.height)});
  Uint32 window_flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN;
  if (options.fullscreen) window_flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  WindowHandle window(
      SDL_CreateWindow("Quillon", rect.x, rect.y, rect.width, rect.height, window_flags));
  if (!window) {
    diagnostics.report("Failed to create window: {}", SDL_GetError());
    return nullptr;
  }

  // 2-3. A GL ES 3 context for the window stands for the adapter.
  ContextHandle context(SDL_GL_CreateContext(window.get()));
  if (!context) {
    diagnostics.report("Failed to find an appropriate adapter");
    return nullptr;
  }

  // 4. The device: current, of the right version, with textures large enough for our images.
  if (SDL_GL_MakeCurrent(window.get(), context.get()) != 0 ||
      !is_gles3(reinterpret_cast<const char*>(glGetString(GL_VERSION))) ||
      max_texture_size() < kMinimumTextureSize) {
    diagnostics.report("Failed to create device");
    return nullptr;
  }
  const int max_texture = max_texture_size();

  // 5. The surface: plain colours, presented in step with the display where it can be.
  disable_srgb_conversion();
  SDL_GL_SetSwapInterval(1);

  // 6. The canvas and its text engine. Frames are kept in the back buffer where the window can
  // be presented by copying from it.
  auto back_buffer_copy =
      options.present_path == PresentPath::automatic ? BackBufferCopy::find() : std::nullopt;
  auto renderer = GlRenderer::create(back_buffer_copy ? FrameStore::window_back_buffer
                                                      : FrameStore::offscreen_target);
  auto fonts = FontEngine::create();
  if (!renderer || !fonts) {
    diagnostics.report("Cannot create canvas");
    return nullptr;
  }

  // 7. The built-in fonts, from memory.
  if (auto added = fonts->add_builtin_fonts(); !added) {
    diagnostics.report("Cannot add font {}: {}", added.error().file, added.error().text);
    return nullptr;
  }

  // 8. Configured fonts replace a built-in one only when they load.
  for (FontSlot slot : kFontSlots) {
    const auto& path = options.font_paths[slot_index(slot)];
    if (!path) continue;
    if (auto added = fonts->add_font_file(slot, *path); !added) {
      diagnostics.report("Loading font from {} failed: {}", *path, added.error());
    }
  }

  // 9.
  return std::unique_ptr<SdlWindow>(
      new SdlWindow(std::move(window), std::move(context), std::move(*renderer), std::move(*fonts),
                    max_texture, std::move(back_buffer_copy), PixelSize{rect.width, rect.height}));
}

void SdlWindow::queue_translated(const SDL_Event& event) {
  for (auto& translated : translate_event(event, id(), modifiers_)) {
    if (std::holds_alternative<Exposed>(translated) ||
        std::holds_alternative<Resized>(translated)) {
      contents_lost_ = true;
    }
    pending_.push_back(std::move(translated));
  }
  const bool finger =
      event.type == SDL_FINGERDOWN || event.type == SDL_FINGERMOTION || event.type == SDL_FINGERUP;
  // A touch screen not tied to a window (some report none) touches the program's one window. A
  // touchpad's fingers are the pointer's business: their positions are on the pad, not on the
  // window.
  if (finger && (event.tfinger.windowID == 0 || event.tfinger.windowID == id()) &&
      SDL_GetTouchDeviceType(event.tfinger.touchId) == SDL_TOUCH_DEVICE_DIRECT) {
    int width = 0, height = 0;
    SDL_GetWindowSize(window_.get(), &width, &height);
    for (auto& gesture : touches_.translate(event.tfinger, {width, height})) {
      pending_.push_back(std::move(gesture));
    }
  }
  const std::chrono::nanoseconds now = std::chrono::steady_clock::now().time_since_epoch();
  for (auto& pressed : gamepads_.translate(event, modifiers_, now)) {
    pending_.push_back(std::move(pressed));
  }
}

void SdlWindow::queue_gamepad_repeats() {
  const std::chrono::nanoseconds now = std::chrono::steady_clock::now().time_since_epoch();
  for (auto& repeated : gamepads_.repeats(now)) pending_.push_back(std::move(repeated));
}

std::optional<WindowEvent> SdlWindow::poll_event() {
  SDL_Event event;
  if (pending_.empty()) queue_gamepad_repeats();
  while (pending_.empty() && SDL_PollEvent(&event) != 0) queue_translated(event);
  if (pending_.empty()) return std::nullopt;
  WindowEvent next = std::move(pending_.front());
  pending_.pop_front();
  return next;
}

std::optional<WindowEvent> SdlWindow::wait_event(std::optional<std::chrono::nanoseconds> timeout) {
  if (pending_.empty()) {
    SDL_Event event;
    int got = 0;
    if (SDL_WasInit(SDL_INIT_JOYSTICK) != 0 && SDL_NumJoysticks() > 0) {
      // With a joystick open the library's wait polls every millisecond: a frame's sleep at a
      // time costs less.
      const auto nap =
          std::min<std::chrono::nanoseconds>(timeout.value_or(kFramePeriod), kFramePeriod);
      got = SDL_PollEvent(&event);
      if (got == 0) {
        SDL_Delay(static_cast<Uint32>(std::chrono::ceil<std::chrono::milliseconds>(nap).count()));
        got = SDL_PollEvent(&event);
      }
    } else if (!timeout) {
      got = SDL_WaitEvent(&event);
    } else {
      // Rounded up: a wait that ends early would only be followed by another one.
      const auto ms = std::chrono::ceil<std::chrono::milliseconds>(*timeout).count();
      got = SDL_WaitEventTimeout(&event, static_cast<int>(std::min<std::int64_t>(ms, INT32_MAX)));
    }
    if (got == 0) {
      // A controller's held direction repeats while nothing else happens.
      queue_gamepad_repeats();
      if (pending_.empty()) return std::nullopt;
    } else {
      // Whatever else came with it is handed over by the polls that follow.
      queue_translated(event);
    }
  }
  return poll_event();
}

void SdlWindow::resize(PixelSize size) {
  // The default framebuffer follows the window by itself; frames are recorded at this size.
  surface_size_ = {std::max(size.width, 1), std::max(size.height, 1)};
}

std::optional<bool> SdlWindow::fullscreen() const {
  return (SDL_GetWindowFlags(window_.get()) & SDL_WINDOW_FULLSCREEN) != 0;
}

bool SdlWindow::set_fullscreen(bool on) {
  const Uint32 flags = SDL_GetWindowFlags(window_.get());
  if (((flags & SDL_WINDOW_FULLSCREEN) != 0) == on) return true;
  if (on) {
    windowed_size_.reset();
    if ((flags & SDL_WINDOW_MAXIMIZED) == 0) {
      int width = 0, height = 0;
      SDL_GetWindowSize(window_.get(), &width, &height);
      windowed_size_ = PixelSize{width, height};
    }
  }
  if (SDL_SetWindowFullscreen(window_.get(), on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
    return false;
  }
  // A window manager gives the window its former size back by itself; without one (or with one
  // that leaves it to the program) it would keep the screen's size.
  if (!on && windowed_size_) {
    SDL_SetWindowSize(window_.get(), windowed_size_->width, windowed_size_->height);
  }
  return true;
}

PresentResult SdlWindow::present(const DrawList& frame) {
  // A hidden window has no frame to show; presenting into it may block on some drivers. The
  // window opens hidden, though: its first frame is rendered first and the window shown just
  // before that frame is swapped in (showing waits until the window is mapped).
  const Uint32 flags = SDL_GetWindowFlags(window_.get());
  if ((flags & SDL_WINDOW_MINIMIZED) != 0 || (shown_ && (flags & SDL_WINDOW_HIDDEN) != 0)) {
    return PresentResult::not_acquired;
  }
  if (back_buffer_copy_) {
    // A back buffer takes the window's size when it is swapped; after a swap it holds nothing
    // certain. A refused copy means the window changed size again in between.
    const bool refused = back_buffer_copy_->take_failed();
    if (refused || frame.size != back_buffer_size_) {
      SDL_GL_SwapWindow(window_.get());
      renderer_.forget_frame();
      back_buffer_size_ = frame.size;
      contents_lost_ = true;
    }
  }
  renderer_.render(frame, atlas_, images_);
  if (capture_) last_capture_ = renderer_.read_pixels(frame.size);
  const bool first = !shown_;
  if (first) {
    SDL_ShowWindow(window_.get());
    shown_ = true;
  }
  if (!back_buffer_copy_) {
    SDL_GL_SwapWindow(window_.get());
  } else {
    // The same frame again means the window is to be repaired.
    const PixelRect whole{0, 0, frame.size.width, frame.size.height};
    const auto& changed = renderer_.last_damage();
    if (contents_lost_ || changed.empty()) {
      back_buffer_copy_->copy(std::span(&whole, 1), frame.size.height);
    } else {
      back_buffer_copy_->copy(changed, frame.size.height);
    }
    contents_lost_ = false;
  }
  // The start-up's threads (the story's loading, the pictures decoded ahead, the driver's
  // warm-up) and the first frame's shader compiling leave freed memory behind in the C
  // library's arenas, which it would keep for threads that are gone: handed back once the
  // first frame is on the screen, where the time it takes delays no one.
#ifndef __EMSCRIPTEN__  // one thread in a web page, and an allocator without the call
  if (first) ::malloc_trim(0);
#endif
  return PresentResult::presented;
}

}  // namespace quillon
