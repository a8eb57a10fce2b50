// Presenting without swapping: rectangles of the window's back buffer are copied to the window,
// so the back buffer is never swapped away and keeps every frame drawn into it. Offered by GLX
// contexts whose renderer rasterises on the CPU and that can copy part of a back buffer; the
// functions are looked up at run time, so nothing else needs the window system's libraries.
//
// The back buffer follows the window's size only when it is swapped, so the window swaps once
// whenever its size changed. A window resized again between that and the next frame leaves the
// back buffer another size than the frame, and the server refuses a copy that reaches past it:
// that refusal would end the program through the display connection's error handler, so errors
// of the copies alone are caught and reported by failed().
#pragma once

#include <optional>
#include <span>

#include "shell/draw_list.hpp"

namespace quillon {

class BackBufferCopy {
 public:
  // For the context current on this thread; nothing when it does not offer it. At most one
  // exists at a time.
  static std::optional<BackBufferCopy> find();
  BackBufferCopy(BackBufferCopy&& other) noexcept;
  BackBufferCopy& operator=(BackBufferCopy&&) = delete;
  ~BackBufferCopy();

  // Copies `rects` (surface pixels, y from the top) of the back buffer of a surface `height`
  // pixels high to the window.
  void copy(std::span<const PixelRect> rects, int height) const;

  // Whether the server refused a copy since the last call (errors arrive a little later).
  bool take_failed() const;

 private:
  using CopySubBuffer = void (*)(void* display, unsigned long drawable, int x, int y, int width,
                                 int height);
  using NextRequest = unsigned long (*)(void* display);
  BackBufferCopy(CopySubBuffer copy, NextRequest next_request, void* display,
                 unsigned long drawable)
      : copy_(copy), next_request_(next_request), display_(display), drawable_(drawable) {}

  CopySubBuffer copy_;
  NextRequest next_request_;
  void* display_;
  unsigned long drawable_;
  bool owner_ = true;  // restores the previous error handler when it goes
};

}  // namespace quillon
