#include "shell/back_buffer_copy.hpp"

#include <dlfcn.h>

#include <array>
#include <string_view>
#include <utility>

// Last: the X library's macros (None, Bool, Status) would clash with the headers above.
#include <X11/Xlib.h>

namespace quillon {
namespace {

// The copies' requests and whether the server refused one. The display connection's error
// handler is one for the whole process, so this is too.
struct CopyErrors {
  XErrorHandler previous = nullptr;
  // The request numbers of the last few presents' copies, [first, end): errors arrive later.
  std::array<std::pair<unsigned long, unsigned long>, 8> recent{};
  std::size_t next = 0;
  bool failed = false;
};
CopyErrors copy_errors;

int catch_copy_errors(Display* display, XErrorEvent* error) {
  for (const auto& [first, end] : copy_errors.recent) {
    if (error->serial >= first && error->serial < end) {
      copy_errors.failed = true;
      return 0;
    }
  }
  return copy_errors.previous(display, error);
}

// GLX's names and values, so that its header (and the X library's macros) stay out.
constexpr int kScreen = 0x800C;               // GLX_SCREEN
constexpr int kRendererAccelerated = 0x8186;  // GLX_RENDERER_ACCELERATED_MESA

// The GLX library the window's context came from, if one is loaded: looking a GLX name up
// through a context of another kind could hand back an entry point that does nothing when called.
class GlxLibrary {
 public:
  GlxLibrary() : handle_(::dlopen("libGL.so.1", RTLD_NOW | RTLD_NOLOAD)) {
    if (handle_ != nullptr) {
      get_proc_ = reinterpret_cast<GetProc>(::dlsym(handle_, "glXGetProcAddressARB"));
    }
  }
  ~GlxLibrary() {
    if (handle_ != nullptr) ::dlclose(handle_);  // only drops the count NOLOAD added
  }
  GlxLibrary(const GlxLibrary&) = delete;
  GlxLibrary& operator=(const GlxLibrary&) = delete;

  template <typename Function>
  Function function(const char* name) const {
    if (handle_ == nullptr) return nullptr;
    return reinterpret_cast<Function>(::dlsym(handle_, name));
  }
  // Extension functions, which the library need not export.
  template <typename Function>
  Function extension(const char* name) const {
    if (get_proc_ == nullptr) return nullptr;
    return reinterpret_cast<Function>(get_proc_(reinterpret_cast<const unsigned char*>(name)));
  }

 private:
  using GetProc = void* (*)(const unsigned char*);
  void* handle_;
  GetProc get_proc_ = nullptr;
};

bool has_word(const char* list, std::string_view word) {
  if (list == nullptr) return false;
  for (std::string_view rest(list); !rest.empty();) {
    const std::size_t end = rest.find(' ');
    if (rest.substr(0, end) == word) return true;
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 1);
  }
  return false;
}

}  // namespace

std::optional<BackBufferCopy> BackBufferCopy::find() {
#ifdef __EMSCRIPTEN__
  return std::nullopt;  // a canvas in a web page: no X server to copy to
#endif
  // Under another window system the library is not loaded, or the current context is not a
  // GLX one.
  const GlxLibrary glx;
  const auto current_context = glx.function<void* (*)()>("glXGetCurrentContext");
  const auto current_display = glx.function<void* (*)()>("glXGetCurrentDisplay");
  const auto current_drawable = glx.function<unsigned long (*)()>("glXGetCurrentDrawable");
  const auto extensions = glx.function<const char* (*)(void*, int)>("glXQueryExtensionsString");
  const auto query_context = glx.function<int (*)(void*, void*, int, int*)>("glXQueryContext");
  if (current_context == nullptr || current_display == nullptr || current_drawable == nullptr ||
      extensions == nullptr || query_context == nullptr) {
    return std::nullopt;
  }
  void* context = current_context();
  void* display = current_display();
  const unsigned long drawable = current_drawable();
  int screen = 0;
  if (context == nullptr || display == nullptr || drawable == 0 ||
      query_context(display, context, kScreen, &screen) != 0) {  // 0 is Success
    return std::nullopt;
  }
  const char* offered = extensions(display, screen);
  if (!has_word(offered, "GLX_MESA_copy_sub_buffer") ||
      !has_word(offered, "GLX_MESA_query_renderer")) {
    return std::nullopt;
  }
  const auto query =
      glx.extension<int (*)(int, unsigned int*)>("glXQueryCurrentRendererIntegerMESA");
  const auto copy = glx.extension<CopySubBuffer>("glXCopySubBufferMESA");
  unsigned int accelerated = 1;
  if (query == nullptr || copy == nullptr || !query(kRendererAccelerated, &accelerated) ||
      accelerated != 0) {
    return std::nullopt;
  }
  // The X library the window's connection belongs to; its current error handler is kept for
  // every error that is not a copy's (the window system's own one always exists here).
  void* x11 = ::dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
  if (x11 == nullptr) return std::nullopt;
  const auto set_handler =
      reinterpret_cast<XErrorHandler (*)(XErrorHandler)>(::dlsym(x11, "XSetErrorHandler"));
  const auto next_request = reinterpret_cast<NextRequest>(::dlsym(x11, "XNextRequest"));
  ::dlclose(x11);  // the window system keeps it loaded
  if (set_handler == nullptr || next_request == nullptr || copy_errors.previous != nullptr) {
    return std::nullopt;
  }
  const XErrorHandler previous = set_handler(catch_copy_errors);
  if (previous == nullptr) {  // the library's default, which cannot be handed errors on
    set_handler(nullptr);
    return std::nullopt;
  }
  copy_errors = CopyErrors{};
  copy_errors.previous = previous;
  return BackBufferCopy(copy, next_request, display, drawable);
}

BackBufferCopy::BackBufferCopy(BackBufferCopy&& other) noexcept
    : copy_(other.copy_),
      next_request_(other.next_request_),
      display_(other.display_),
      drawable_(other.drawable_),
      owner_(std::exchange(other.owner_, false)) {}

BackBufferCopy::~BackBufferCopy() {
  if (!owner_) return;
  // Errors of copies still in flight land in the previous handler from here on; the window
  // goes right after this.
  void* x11 = ::dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
  if (x11 != nullptr) {
    const auto set_handler =
        reinterpret_cast<XErrorHandler (*)(XErrorHandler)>(::dlsym(x11, "XSetErrorHandler"));
    if (set_handler != nullptr) set_handler(copy_errors.previous);
    ::dlclose(x11);
  }
  copy_errors = CopyErrors{};
}

void BackBufferCopy::copy(std::span<const PixelRect> rects, int height) const {
  auto& range = copy_errors.recent[copy_errors.next];
  copy_errors.next = (copy_errors.next + 1) % copy_errors.recent.size();
  // Open-ended while copying: the copy may wait for the server's answer, and an error arrives
  // inside it.
  range = {next_request_(display_), ~0UL};
  // GL and GLX count rows from the bottom. The copy flushes the drawing before it.
  for (const PixelRect& rect : rects) {
    copy_(display_, drawable_, rect.x, height - rect.y - rect.height, rect.width, rect.height);
  }
  range.second = next_request_(display_);
}

bool BackBufferCopy::take_failed() const {
  return std::exchange(copy_errors.failed, false);
}

}  // namespace quillon
