// The glyph atlas on the CPU side: glyph coverage rasterised at the drawn size and packed into
// one 8-bit texture image on shelves. The renderer uploads the rows that changed.
#pragma once

#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

#include "fonts/font_engine.hpp"

namespace quillon {

// Where a glyph sits in the atlas (pixels) and how to place it from the pen position.
struct AtlasGlyph {
  int x = 0;
  int y = 0;
  int width = 0;  // 0 for glyphs without pixels (spaces)
  int height = 0;
  float left = 0;   // offset of the bitmap's left edge from the pen, pixels at the drawn size
  float top = 0;    // height of the bitmap's top edge above the baseline
  float scale = 1;  // drawn size / rasterised size (1 except for very large text)
};

class GlyphAtlas {
 public:
  // The atlas is `width` pixels wide and grows in height up to `max_height`.
  GlyphAtlas(int width, int max_height);

  // The glyph at the drawn size; nothing when it does not fit into the atlas as it is filled
  // (the next frame starts afresh) or would not fit even into an empty one (never drawn).
  std::optional<AtlasGlyph> glyph(FontEngine& fonts, FontSlot slot, std::uint32_t glyph,
                                  float size);

  // Called before recording a frame: starts afresh when the atlas filled up or the fonts changed.
  void begin_frame(const FontEngine& fonts);

  int width() const { return width_; }
  int height() const { return height_; }
  const std::vector<std::uint8_t>& pixels() const { return pixels_; }
  // Rows changed since the last take_dirty_rows, as [first, last); empty when first == last.
  std::pair<int, int> take_dirty_rows();
  // Changes whenever glyph positions may have been reused (a fresh start).
  std::uint32_t generation() const { return generation_; }

 private:
  struct Key {
    std::uint32_t glyph;
    std::uint32_t size_quarters;
    FontSlot slot;
    friend bool operator==(const Key&, const Key&) = default;
  };
  struct KeyHash {
    std::size_t operator()(const Key& k) const {
      return (std::size_t{k.glyph} * 0x9E3779B97F4A7C15ull) ^ (std::size_t{k.size_quarters} << 3) ^
             static_cast<std::size_t>(k.slot);
    }
  };
  struct Shelf {
    int y;
    int height;
    int next_x;
  };

  std::optional<std::pair<int, int>> place(int width, int height);
  void reset();

  int width_;
  int max_height_;
  int height_;
  std::vector<std::uint8_t> pixels_;
  std::vector<Shelf> shelves_;
  std::unordered_map<Key, std::optional<AtlasGlyph>, KeyHash> glyphs_;
  int dirty_first_ = 0;
  int dirty_last_ = 0;
  bool full_ = false;
  std::uint32_t generation_ = 0;
  std::uint32_t font_generation_ = 0;
};

}  // namespace quillon
