/*
 * Records a frame as quads and works out which pixels differ between two frames. add_quad gives
 * quad q the vertices from 4q and the indices from 6q, and the comparison depends on that layout
 * to find quads again. damage strips the quads both lists share at their ends, feeds the bounds of
 * the differing ones to DamageRects, and takes the merged rectangles from it at the end.
 */
#include "shell/draw_list.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace quillon {

void DrawList::reset(PixelSize new_size, std::uint32_t generation) {
  size = new_size;
  clear_color = Color::from_rgba(0, 0, 0, 255);
  atlas_generation = generation;
  // clear() keeps the capacity, so a list reused for the next frame seldom allocates.
  vertices.clear();
  indices.clear();
  commands.clear();
}

void DrawList::add_quad(const Vertex (&corners)[4], std::uint32_t image) {
  // Shapes and glyphs draw with any image bound, so only an image fill may start a command.
  if (commands.empty() ||
      (image != 0 && commands.back().image != 0 && commands.back().image != image)) {
    // Quads with images 0, 3, 0, 3, 5 give two commands: image 3 with 24 indices, then image 5
    // starting at index 24.
    commands.push_back({image, static_cast<std::uint32_t>(indices.size()), 0});
  } else if (image != 0) {
    // The command had no image yet, or this same one; its earlier quads sample none, so they can
    // take it on.
    commands.back().image = image;
  }
  const auto base = static_cast<std::uint32_t>(vertices.size());
  vertices.insert(vertices.end(), corners, corners + 4);
  // Two triangles sharing the diagonal from corner 0 to corner 2; the second quad adds 4 5 6 4 6
  // 7.
  for (std::uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) indices.push_back(base + i);
  commands.back().index_count += 6;
}

bool same_frame(const DrawList& a, const DrawList& b) {
  // Bytes are stricter than float equality: 0.0 and -0.0 count as different, which costs a redraw
  // but never hides a change. Empty vectors skip memcmp, as their data() may be null.
  const auto same_bytes = [](const auto& x, const auto& y) {
    return x.size() == y.size() &&
           (x.empty() || std::memcmp(x.data(), y.data(), x.size() * sizeof(x[0])) == 0);
  };
  return a.size == b.size && a.clear_color == b.clear_color &&
         a.atlas_generation == b.atlas_generation && a.commands == b.commands &&
         same_bytes(a.indices, b.indices) && same_bytes(a.vertices, b.vertices);
}

namespace {

// Quads are the list's unit: four vertices each, in the order they are drawn.
struct Quads {
  // Only a reference, so the list must outlive this view and stay unchanged.
  const DrawList& list;
  std::vector<std::uint32_t> images;  // the image an image quad samples, 0 for the others

  explicit Quads(const DrawList& l) : list(l), images(l.vertices.size() / 4, 0) {
    for (const DrawCommand& command : l.commands) {
      // Six indices make a quad: first index 24 with 6 indices covers quad 4 alone. The sum is
      // widened so it cannot wrap at 32 bits.
      const std::size_t end = std::min<std::size_t>(
          (std::size_t{command.first_index} + command.index_count) / 6, images.size());
      for (std::size_t q = command.first_index / 6; q < end; ++q) {
        // Shapes and glyphs keep 0, so one that merely moved into another image's command still
        // matches.
        if (l.vertices[q * 4].mode == VertexMode::image) images[q] = command.image;
      }
    }
  }
  std::size_t size() const { return images.size(); }
  const Vertex* at(std::size_t q) const { return list.vertices.data() + q * 4; }
};

bool same_quad(const Quads& a, std::size_t qa, const Quads& b, std::size_t qb) {
  return a.images[qa] == b.images[qb] && std::memcmp(a.at(qa), b.at(qb), 4 * sizeof(Vertex)) == 0;
}

long long area(const PixelRect& r) {
  // Widened before multiplying, since the product of two ints could overflow.
  return static_cast<long long>(r.width) * r.height;
}

PixelRect united(const PixelRect& a, const PixelRect& b) {
  const int x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
  const int x1 = std::max(a.x + a.width, b.x + b.width);
  const int y1 = std::max(a.y + a.height, b.y + b.height);
  return {x0, y0, x1 - x0, y1 - y0};
}

// Rectangles that only share an edge do not overlap: x 0 with width 10 and x 10 stay apart.
bool overlap(const PixelRect& a, const PixelRect& b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

// Between calls the rectangles are disjoint and number at most kMaxDamageRects.
class DamageRects {
 public:
  explicit DamageRects(PixelSize size) : size_(size) {}

  // The pixels a quad may touch: its vertices' bounds, a pixel wider on every side for the
  // filtering at its edges, inside the surface.
  void add_quad(const Vertex* corners) {
    float x0 = corners[0].x, x1 = corners[0].x, y0 = corners[0].y, y1 = corners[0].y;
    for (int i = 1; i < 4; ++i) {
      x0 = std::min(x0, corners[i].x), x1 = std::max(x1, corners[i].x);
      y0 = std::min(y0, corners[i].y), y1 = std::max(y1, corners[i].y);
    }
    const auto clamp = [](float v, int limit) {
      // Clamped while still a float, because converting an out-of-range float to int is undefined.
      return static_cast<int>(std::clamp(v, 0.0f, static_cast<float>(limit)));
    };
    // Edges at 10.4 and 20.2 become 9 and 22.
    const int left = clamp(std::floor(x0) - 1, size_.width);
    const int top = clamp(std::floor(y0) - 1, size_.height);
    const int right = clamp(std::ceil(x1) + 1, size_.width);
    const int bottom = clamp(std::ceil(y1) + 1, size_.height);
    // A quad wholly outside the surface clamps to no width or height and adds nothing.
    if (right > left && bottom > top) add({left, top, right - left, bottom - top});
  }

  std::vector<PixelRect> take() {
    // Past most of the surface, one rectangle costs less than several.
    long long total = 0;
    for (const PixelRect& r : rects_) total += area(r);
    // Three quarters in whole numbers; the sum is the true covered area because the rectangles are
    // disjoint. At 800x600, more than 360000 pixels turns into the whole surface.
    if (total * 4 > area(whole()) * 3) return {whole()};
    return std::move(rects_);
  }

  PixelRect whole() const { return {0, 0, size_.width, size_.height}; }

 private:
  void add(PixelRect rect) {
    // Overlapping rectangles become one, until none overlap.
    for (std::size_t i = 0; i < rects_.size();) {
      if (overlap(rects_[i], rect)) {
        rect = united(rects_[i], rect);
        rects_.erase(rects_.begin() + static_cast<std::ptrdiff_t>(i));
        // The grown rectangle may now reach ones already passed, so the search starts again; each
        // restart has removed one, so it ends.
        i = 0;
      } else {
        ++i;
      }
    }
    rects_.push_back(rect);
    if (rects_.size() <= kMaxDamageRects) return;
    // One too many: the two that grow least by becoming one.
    std::size_t best_a = 0, best_b = 1;
    // Negative means no pair tried yet; real growth cannot be negative, as disjoint rectangles
    // never exceed their union.
    long long best_growth = -1;
    for (std::size_t a = 0; a < rects_.size(); ++a) {
      for (std::size_t b = a + 1; b < rects_.size(); ++b) {
        const long long growth =
            area(united(rects_[a], rects_[b])) - area(rects_[a]) - area(rects_[b]);
        if (best_growth < 0 || growth < best_growth) best_a = a, best_b = b, best_growth = growth;
      }
    }
    const PixelRect merged = united(rects_[best_a], rects_[best_b]);
    // best_b is the larger position, so erasing it first leaves best_a valid.
    rects_.erase(rects_.begin() + static_cast<std::ptrdiff_t>(best_b));
    rects_.erase(rects_.begin() + static_cast<std::ptrdiff_t>(best_a));
    // The merged rectangle may overlap a third, hence add again. Two were just removed, so the
    // count cannot pass the limit a second time.
    add(merged);
  }

  PixelSize size_;
  std::vector<PixelRect> rects_;
};

}  // namespace

std::vector<PixelRect> damage(const DrawList& shown, const DrawList& next) {
  DamageRects rects(next.size);
  if (shown.size != next.size || shown.clear_color != next.clear_color ||
      shown.atlas_generation != next.atlas_generation) {
    return {rects.whole()};
  }
  const Quads a(shown), b(next);
  const std::size_t common = std::min(a.size(), b.size());
  std::size_t prefix = 0;
  while (prefix < common && same_quad(a, prefix, b, prefix)) ++prefix;
  std::size_t suffix = 0;
  // Stops short of the prefix so no quad is matched twice. For A B against A B B the prefix is 2;
  // a suffix of 1 would put a_end before it.
  while (suffix < common - prefix &&
         same_quad(a, a.size() - 1 - suffix, b, b.size() - 1 - suffix)) {
    ++suffix;
  }
  const std::size_t a_end = a.size() - suffix, b_end = b.size() - suffix;
  if (a_end - prefix == b_end - prefix) {
    // As many on each side: a quad drawn the same at the same place in both changes nothing.
    for (std::size_t q = prefix; q < a_end; ++q) {
      if (same_quad(a, q, b, q)) continue;
      // The old bounds need what lies behind the quad redrawn, the new ones the quad itself.
      rects.add_quad(a.at(q));
      rects.add_quad(b.at(q));
    }
  } else {
    // With unequal counts there is no pairing, so everything between the ends counts. A C against
    // A B C leaves only B.
    for (std::size_t q = prefix; q < a_end; ++q) rects.add_quad(a.at(q));
    for (std::size_t q = prefix; q < b_end; ++q) rects.add_quad(b.at(q));
  }
  return rects.take();
}

}  // namespace quillon
