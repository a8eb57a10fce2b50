#include "shell/draw_list.hpp"

#include <cstring>

namespace quillon {

void DrawList::reset(PixelSize new_size, std::uint32_t generation) {
  size = new_size;
  clear_color = Color::from_rgba(0, 0, 0, 255);
  atlas_generation = generation;
  vertices.clear();
  indices.clear();
  commands.clear();
}

void DrawList::add_quad(const Vertex (&corners)[4], std::uint32_t image) {
  // Shapes and glyphs draw with any image bound, so only an image fill may start a command.
  if (commands.empty() ||
      (image != 0 && commands.back().image != 0 && commands.back().image != image)) {
    commands.push_back({image, static_cast<std::uint32_t>(indices.size()), 0});
  } else if (image != 0) {
    commands.back().image = image;
  }
  const auto base = static_cast<std::uint32_t>(vertices.size());
  vertices.insert(vertices.end(), corners, corners + 4);
  for (std::uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) indices.push_back(base + i);
  commands.back().index_count += 6;
}

bool same_frame(const DrawList& a, const DrawList& b) {
  const auto same_bytes = [](const auto& x, const auto& y) {
    return x.size() == y.size() &&
           (x.empty() || std::memcmp(x.data(), y.data(), x.size() * sizeof(x[0])) == 0);
  };
  return a.size == b.size && a.clear_color == b.clear_color &&
         a.atlas_generation == b.atlas_generation && a.commands == b.commands &&
         same_bytes(a.indices, b.indices) && same_bytes(a.vertices, b.vertices);
}

}  // namespace quillon
