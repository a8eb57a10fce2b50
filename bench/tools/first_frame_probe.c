// Preloaded into a program that draws with SDL and GL (LD_PRELOAD), this reports when the
// program first shows a window holding a presented frame, and ends the program there. The
// launcher sets FIRST_FRAME_PROBE_START to its CLOCK_MONOTONIC time in nanoseconds just before
// starting the program; the probe prints the milliseconds since then to the file named by
// FIRST_FRAME_PROBE_OUT (or standard error). With FIRST_FRAME_PROBE_STAY set, the program goes on
// running after the report (for figures taken while it runs on, such as its memory).
//
// A frame counts once both are true: a frame has been presented, and the window is shown
// (created without SDL_WINDOW_HIDDEN, or SDL_ShowWindow called). So a program that opens its
// window hidden and shows it after the first present is measured at the show, and one that
// shows an empty window first is measured at its first present. A present is a buffer swap that
// has returned, or, for a program that copies from its back buffer without swapping (or a swap
// that copies, as a software renderer's does), an image put to the X server once the window is
// shown.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

#include <SDL.h>

static int swapped = 0;
static int shown = 0;
static int reported = 0;

static void report_if_visible(void) {
  if (!swapped || !shown || reported) return;
  reported = 1;
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  const char* start_text = getenv("FIRST_FRAME_PROBE_START");
  const long long start = start_text ? atoll(start_text) : 0;
  const long long now_ns = (long long)now.tv_sec * 1000000000LL + now.tv_nsec;
  const char* out_path = getenv("FIRST_FRAME_PROBE_OUT");
  FILE* out = out_path ? fopen(out_path, "w") : stderr;
  if (out) {
    fprintf(out, "%.3f\n", (double)(now_ns - start) / 1e6);
    if (out != stderr) fclose(out);
  }
  if (!getenv("FIRST_FRAME_PROBE_STAY")) _exit(0);
}

SDL_Window* SDL_CreateWindow(const char* title, int x, int y, int w, int h, Uint32 flags) {
  static SDL_Window* (*real)(const char*, int, int, int, int, Uint32) = NULL;
  if (!real) real = (SDL_Window * (*)(const char*, int, int, int, int, Uint32)) dlsym(RTLD_NEXT, "SDL_CreateWindow");
  SDL_Window* window = real(title, x, y, w, h, flags);
  if (window && !(flags & SDL_WINDOW_HIDDEN)) shown = 1;
  return window;
}

void SDL_ShowWindow(SDL_Window* window) {
  static void (*real)(SDL_Window*) = NULL;
  if (!real) real = (void (*)(SDL_Window*))dlsym(RTLD_NEXT, "SDL_ShowWindow");
  real(window);
  shown = 1;
  report_if_visible();
}

void SDL_GL_SwapWindow(SDL_Window* window) {
  static void (*real)(SDL_Window*) = NULL;
  if (!real) real = (void (*)(SDL_Window*))dlsym(RTLD_NEXT, "SDL_GL_SwapWindow");
  real(window);
  swapped = 1;
  report_if_visible();
}

// The X library's image puts, without its headers: their arguments pass through untouched.
int XPutImage(void* display, unsigned long drawable, void* gc, void* image, int src_x, int src_y,
              int dst_x, int dst_y, unsigned int width, unsigned int height) {
  static int (*real)(void*, unsigned long, void*, void*, int, int, int, int, unsigned int,
                     unsigned int) = NULL;
  if (!real) {
    real = (int (*)(void*, unsigned long, void*, void*, int, int, int, int, unsigned int,
                    unsigned int))dlsym(RTLD_NEXT, "XPutImage");
  }
  const int result = real(display, drawable, gc, image, src_x, src_y, dst_x, dst_y, width, height);
  if (shown) {
    swapped = 1;
    report_if_visible();
  }
  return result;
}

int XShmPutImage(void* display, unsigned long drawable, void* gc, void* image, int src_x,
                 int src_y, int dst_x, int dst_y, unsigned int width, unsigned int height,
                 int send_event) {
  static int (*real)(void*, unsigned long, void*, void*, int, int, int, int, unsigned int,
                     unsigned int, int) = NULL;
  if (!real) {
    real = (int (*)(void*, unsigned long, void*, void*, int, int, int, int, unsigned int,
                    unsigned int, int))dlsym(RTLD_NEXT, "XShmPutImage");
  }
  const int result =
      real(display, drawable, gc, image, src_x, src_y, dst_x, dst_y, width, height, send_event);
  if (shown) {
    swapped = 1;
    report_if_visible();
  }
  return result;
}
