// Turns a DrawList into GL ES 3 calls: one shader for shapes, images and glyphs, the glyph
// atlas and the images uploaded on demand, one draw call per run of the list's commands.
// Frames are drawn into a place that keeps the last frame, so a frame that differs from it in a
// few places is drawn again only there (on a machine that rasterises on the CPU a full redraw
// of a picture costs tens of milliseconds, a revealed letter almost nothing): an offscreen
// target copied into the window's framebuffer after every frame, or the window's back buffer
// itself when the window is presented without swapping. Needs the window's GL context current
// for its whole life.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>
#include <string>
#include <vector>

#include "shell/draw_list.hpp"
#include "shell/glyph_atlas.hpp"
#include "shell/image_store.hpp"

namespace quillon {

// Where frames are kept between renders.
enum class FrameStore : std::uint8_t {
  offscreen_target,   // copied into the window's framebuffer, which may then be swapped
  window_back_buffer  // for windows whose back buffer is never swapped away
};

class GlRenderer {
 public:
  // Compiles the shaders and creates the buffers; the error says which step failed.
  [[nodiscard]] static std::expected<GlRenderer, std::string> create(FrameStore store);
  GlRenderer(GlRenderer&&) noexcept;
  GlRenderer& operator=(GlRenderer&&) noexcept;
  ~GlRenderer();

  // Brings the store to `frame`, drawing only where it differs from the frame the store holds;
  // an offscreen target is then copied into the window's framebuffer of `frame.size` pixels.
  void render(const DrawList& frame, GlyphAtlas& atlas, ImageStore& images);

  // The store no longer holds what was last drawn (a back buffer that was swapped): the next
  // render draws the whole frame.
  void forget_frame();

  // When on, every render draws the whole frame (to compare the two ways, and their cost).
  void set_full_redraw(bool on);

  // The store's pixels after render, RGBA rows from the top.
  std::vector<std::uint8_t> read_pixels(PixelSize size) const;

  // Draws `frame` whole into a framebuffer of its own and reads it back (RGBA rows from the
  // top), leaving the store and what it holds as they were; empty when no framebuffer of that
  // size can be made. For snapshots of a frame still being recorded.
  std::vector<std::uint8_t> render_apart(const DrawList& frame, GlyphAtlas& atlas,
                                         ImageStore& images);

  // The images' textures in GL memory: those loaded and drawn, less those released.
  std::size_t texture_count() const;

  // GL draw calls of the last render.
  int last_draw_calls() const;
  // The rectangles the last render drew (the whole surface for a full redraw, none when the
  // store already held the frame).
  const std::vector<PixelRect>& last_damage() const;

 private:
  struct Impl;
  explicit GlRenderer(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

// The largest texture side the current context supports.
int max_texture_size();

}  // namespace quillon
