// One recorded frame as plain data: vertices, indices and draw commands, built by the
// DrawListCanvas and turned into GL calls only by the renderer. Two equal lists draw the same
// pixels, which is how a still screen is recognised.
#pragma once

#include <cstdint>
#include <vector>

#include "canvas/canvas.hpp"

namespace quillon {

// How the fragment shader colours a vertex's triangles.
enum class VertexMode : std::uint32_t {
  shape = 0,  // a signed-distance rounded rectangle: filled, or stroked when `stroke` >= 0
  image = 1,  // the command's image, (u, v) from 0 to 1, times the colour's alpha
  glyph = 2,  // coverage from the glyph atlas at (u, v) in atlas pixels, times the colour
};

// 40 bytes without padding, so lists compare as bytes.
struct Vertex {
  float x, y;  // surface pixels
  float u, v;  // shape: position relative to the shape's centre; image, glyph: texture place
  float half_width, half_height, radius, stroke;  // shape only: stroke is half the line width
  std::uint32_t color;                            // straight RGBA, red in the lowest byte
  VertexMode mode;
};
static_assert(sizeof(Vertex) == 40);

// A run of indices drawn with one image bound (0 when it needs none, else ImageId + 1).
struct DrawCommand {
  std::uint32_t image = 0;
  std::uint32_t first_index = 0;
  std::uint32_t index_count = 0;
  friend bool operator==(const DrawCommand&, const DrawCommand&) = default;
};

struct DrawList {
  PixelSize size;
  Color clear_color = Color::from_rgba(0, 0, 0, 255);
  std::uint32_t atlas_generation = 0;
  std::vector<Vertex> vertices;
  std::vector<std::uint32_t> indices;
  std::vector<DrawCommand> commands;

  void reset(PixelSize new_size, std::uint32_t generation);
  // Appends a quad of four vertices (in order around it) to the command for `image`.
  void add_quad(const Vertex (&corners)[4], std::uint32_t image);
};

// Same size, clear colour, atlas and geometry: the frames are pixel for pixel the same.
bool same_frame(const DrawList& a, const DrawList& b);

}  // namespace quillon
