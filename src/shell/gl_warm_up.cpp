#include "shell/gl_warm_up.hpp"

#ifndef __EMSCRIPTEN__
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES3/gl3.h>
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace quillon {
#ifdef __EMSCRIPTEN__
// In a web page the program has one thread, and the browser compiles shaders itself.
GlWarmUp::GlWarmUp() = default;
GlWarmUp::~GlWarmUp() = default;
void GlWarmUp::release() {}
void GlWarmUp::run() {}
#else
namespace {

// Any shader of the language version the renderer uses sets the compiler up; this one also
// samples a texture, as the renderer's does.
constexpr const char* kVertexShader = R"(#version 300 es
void main() { gl_Position = vec4(0.0); }
)";
constexpr const char* kFragmentShader = R"(#version 300 es
precision highp float;
uniform sampler2D u_image;
out vec4 o_color;
void main() { o_color = texture(u_image, vec2(0.5)); }
)";

void compile_and_link() {
  const GLuint vertex = glCreateShader(GL_VERTEX_SHADER);
  const GLuint fragment = glCreateShader(GL_FRAGMENT_SHADER);
  glShaderSource(vertex, 1, &kVertexShader, nullptr);
  glShaderSource(fragment, 1, &kFragmentShader, nullptr);
  glCompileShader(vertex);
  glCompileShader(fragment);
  const GLuint program = glCreateProgram();
  glAttachShader(program, vertex);
  glAttachShader(program, fragment);
  glLinkProgram(program);
  glDeleteProgram(program);
  glDeleteShader(vertex);
  glDeleteShader(fragment);
}

// A display of no window system, where the driver allows one.
EGLDisplay surfaceless_display() {
  const auto get_platform_display = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
      eglGetProcAddress("eglGetPlatformDisplayEXT"));
  if (get_platform_display == nullptr) return EGL_NO_DISPLAY;
  return get_platform_display(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
}

}  // namespace

GlWarmUp::GlWarmUp() : thread_([this] { run(); }) {}

GlWarmUp::~GlWarmUp() {
  release();
  thread_.join();
}

void GlWarmUp::release() {
  {
    std::lock_guard lock(mutex_);
    released_ = true;
  }
  released_signal_.notify_one();
}

void GlWarmUp::run() {
  // Behind the story's loading: where that is what the window waits for, the warm-up has
  // nothing to win and must not slow it (the driver's threads started here inherit this too).
  ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), 10);
  const EGLDisplay display = surfaceless_display();
  if (display == EGL_NO_DISPLAY || eglInitialize(display, nullptr, nullptr) != EGL_TRUE) {
    eglReleaseThread();
    return;
  }
  EGLContext context = EGL_NO_CONTEXT;
  if (eglBindAPI(EGL_OPENGL_ES_API) == EGL_TRUE) {
    const EGLint config_attributes[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_ES3_BIT, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint configs = 0;
    if (eglChooseConfig(display, config_attributes, &config, 1, &configs) != EGL_TRUE) {
      configs = 0;
    }
    const EGLint context_attributes[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_NONE};
    context = eglCreateContext(display, configs > 0 ? config : EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT,
                               context_attributes);
  }
  if (context != EGL_NO_CONTEXT &&
      eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context) == EGL_TRUE) {
    compile_and_link();
    // Held until the window has compiled: the compiler's built-ins live while a context does.
    std::unique_lock lock(mutex_);
    released_signal_.wait(lock, [this] { return released_; });
    lock.unlock();
    eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
  }
  if (context != EGL_NO_CONTEXT) eglDestroyContext(display, context);
  eglTerminate(display);
  eglReleaseThread();
}

#endif
}  // namespace quillon
