#include "shell/glyph_atlas.hpp"

#include <algorithm>
#include <cmath>

namespace quillon {
namespace {

// Grown by doubling: a first screen needs a few shelves of glyphs, and every row is held twice
// (here and in the texture).
constexpr int kInitialHeight = 64;
constexpr int kPadding = 1;
// Glyphs larger than this are rasterised at this size and scaled up when drawn, so one huge
// title cannot fill the atlas.
constexpr float kMaxRasterSize = 256;

}  // namespace

GlyphAtlas::GlyphAtlas(int width, int max_height)
    : width_(width),
      max_height_(max_height),
      height_(std::min(kInitialHeight, max_height)),
      pixels_(static_cast<std::size_t>(width_) * height_, 0) {}

void GlyphAtlas::reset() {
  glyphs_.clear();
  shelves_.clear();
  std::fill(pixels_.begin(), pixels_.end(), 0);
  full_ = false;
  ++generation_;
  dirty_first_ = 0;
  dirty_last_ = height_;
}

void GlyphAtlas::begin_frame(const FontEngine& fonts) {
  if (full_ || fonts.generation() != font_generation_) {
    font_generation_ = fonts.generation();
    reset();
  }
}

std::pair<int, int> GlyphAtlas::take_dirty_rows() {
  const std::pair<int, int> rows{dirty_first_, dirty_last_};
  dirty_first_ = dirty_last_ = 0;
  return rows;
}

std::optional<std::pair<int, int>> GlyphAtlas::place(int width, int height) {
  width += kPadding;
  height += kPadding;
  if (width > width_) return std::nullopt;
  const auto put = [width](Shelf& shelf) {
    const std::pair<int, int> at{shelf.next_x, shelf.y};
    shelf.next_x += width;
    return at;
  };
  // The lowest shelf that has room and is taller than it need be.
  Shelf* roomy = nullptr;
  for (Shelf& shelf : shelves_) {
    if (height > shelf.height || shelf.next_x + width > width_) continue;
    // A shelf takes glyphs up to its height and not much shorter, so rows stay dense.
    if (height * 4 >= shelf.height * 3) return put(shelf);
    if (roomy == nullptr || shelf.height < roomy->height) roomy = &shelf;
  }
  const int top = shelves_.empty() ? 0 : shelves_.back().y + shelves_.back().height;
  // Rather than grow the atlas (held twice, here and in the texture), a glyph sits on a taller
  // shelf: one size of text alone spans several shelves' heights, from commas to capitals.
  if (top + height > height_ && roomy != nullptr) return put(*roomy);
  while (top + height > height_) {
    if (height_ >= max_height_) return std::nullopt;
    const int grown = std::min(height_ * 2, max_height_);
    pixels_.resize(static_cast<std::size_t>(width_) * grown, 0);
    height_ = grown;
  }
  shelves_.push_back({top, height, width});
  return std::pair<int, int>{0, top};
}

std::optional<AtlasGlyph> GlyphAtlas::glyph(FontEngine& fonts, FontSlot slot, std::uint32_t glyph,
                                            float size) {
  if (!(size > 0) || !std::isfinite(size)) return std::nullopt;
  const float quarters = std::min(std::round(size * 4), 1e6f);
  const Key key{glyph, static_cast<std::uint32_t>(quarters), slot};
  if (auto found = glyphs_.find(key); found != glyphs_.end()) return found->second;

  const float quantised = std::max(quarters / 4, 0.25f);
  const float raster_size = std::min(quantised, kMaxRasterSize);
  const float scale = quantised > kMaxRasterSize ? quantised / kMaxRasterSize : 1.0f;
  const GlyphBitmap bitmap = fonts.rasterize(slot, glyph, raster_size);
  AtlasGlyph placed{.left = static_cast<float>(bitmap.left) * scale,
                    .top = static_cast<float>(bitmap.top) * scale,
                    .scale = scale};
  if (bitmap.width + kPadding > width_ || bitmap.height + kPadding > max_height_) {
    // Not even an empty atlas holds it, so starting afresh would not help: it is remembered as
    // not drawn, and the atlas (with every frame that uses it) stays as it is.
    glyphs_.emplace(key, std::nullopt);
    return std::nullopt;
  }
  if (bitmap.width > 0 && bitmap.height > 0) {
    const auto at = place(bitmap.width, bitmap.height);
    if (!at) {
      // Not remembered: the next frame starts a fresh atlas and draws it.
      full_ = true;
      return std::nullopt;
    }
    placed.x = at->first;
    placed.y = at->second;
    placed.width = bitmap.width;
    placed.height = bitmap.height;
    for (int row = 0; row < bitmap.height; ++row) {
      std::copy_n(
          bitmap.coverage.begin() + row * bitmap.width, bitmap.width,
          pixels_.begin() + static_cast<std::ptrdiff_t>(placed.y + row) * width_ + placed.x);
    }
    if (dirty_first_ == dirty_last_) {
      dirty_first_ = placed.y;
      dirty_last_ = placed.y + placed.height;
    } else {
      dirty_first_ = std::min(dirty_first_, placed.y);
      dirty_last_ = std::max(dirty_last_, placed.y + placed.height);
    }
  }
  glyphs_.emplace(key, placed);
  return placed;
}

}  // namespace quillon
