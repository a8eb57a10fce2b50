// Turns a DrawList into GL ES 3 calls: one shader for shapes, images and glyphs, the glyph
// atlas and the images uploaded on demand, one draw call per run of the list's commands.
// Needs the window's GL context current for its whole life.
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

  // Renders into the bound framebuffer of `frame.size` pixels.
  void render(const DrawList& frame, GlyphAtlas& atlas, ImageStore& images);

  // The bound framebuffer's pixels after render, RGBA rows from the top.
  std::vector<std::uint8_t> read_pixels(PixelSize size) const;

  // GL draw calls of the last render.
  int last_draw_calls() const;

 private:
  struct Impl;
  explicit GlRenderer(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

// The largest texture side the current context supports.
int max_texture_size();

}  // namespace quillon
