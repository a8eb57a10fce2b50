// Turns a DrawList into GL ES 3 calls: one shader for shapes, images and glyphs, the glyph
// atlas and the images uploaded on demand, one draw call per run of the list's commands.
// Frames are drawn into a persistent offscreen target that keeps the last frame, so a frame
// that differs from it in a few places is drawn again only there (on a machine that rasterises
// on the CPU a full redraw of a picture costs tens of milliseconds, a revealed letter almost
// nothing); the target is then copied to the window's framebuffer. Needs the window's GL
// context current for its whole life.
#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <string>
#include <vector>

#include "shell/draw_list.hpp"
#include "shell/glyph_atlas.hpp"
#include "shell/image_store.hpp"

namespace quillon {

class GlRenderer {
 public:
  // Compiles the shader and creates the buffers; the error says which step failed.
  [[nodiscard]] static std::expected<GlRenderer, std::string> create();
  GlRenderer(GlRenderer&&) noexcept;
  GlRenderer& operator=(GlRenderer&&) noexcept;
  ~GlRenderer();

  // Brings the target to `frame`, drawing only where it differs from the frame the target
  // holds, and copies it into the window's framebuffer of `frame.size` pixels.
  void render(const DrawList& frame, GlyphAtlas& atlas, ImageStore& images);

  // When on, every render draws the whole frame (to compare the two ways, and their cost).
  void set_full_redraw(bool on);

  // The target's pixels after render, RGBA rows from the top.
  std::vector<std::uint8_t> read_pixels(PixelSize size) const;

  // GL draw calls of the last render.
  int last_draw_calls() const;
  // The rectangles the last render drew (the whole surface for a full redraw).
  const std::vector<PixelRect>& last_damage() const;

 private:
  struct Impl;
  explicit GlRenderer(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

// The largest texture side the current context supports.
int max_texture_size();

}  // namespace quillon
