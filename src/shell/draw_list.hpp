// One recorded frame as plain data: vertices, indices and draw commands, built by the
// DrawListCanvas and turned into GL calls only by the renderer. Two equal lists draw the same
// pixels, which is how a still screen is recognised; where two lists differ tells the renderer
// which pixels it must draw again.
#pragma once

#include <cstddef>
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

// Whole surface pixels, y from the top.
struct PixelRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  friend constexpr bool operator==(PixelRect, PixelRect) = default;
};

// Damage is kept to a few rectangles; more would be merged.
inline constexpr std::size_t kMaxDamageRects = 4;

// The rectangles outside which a surface showing `shown` already shows `next`: none when both
// draw the same pixels, the whole surface when the size, the clear colour or the atlas differ,
// else the bounds of the quads that one list draws and the other does not (quads are matched
// from both ends and, where as many differ in each, pairwise), merged into at most
// kMaxDamageRects rectangles. Every pixel outside them is covered by the
// same quads in the same order in both lists, so drawing `next` inside them alone turns the one
// picture into the other exactly.
std::vector<PixelRect> damage(const DrawList& shown, const DrawList& next);

}  // namespace quillon
