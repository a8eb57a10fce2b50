// The CPU side of text: fonts by slot (FreeType faces shaped with HarfBuzz), advances, Unicode
// line breaking (ICU) and glyph rasterisation for the atlas. No GL here, so tests and the
// recording canvas measure with the same metrics the window draws with.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "fonts/font_slot.hpp"

namespace quillon {

// One shaped glyph, positions in pixels at the requested size, relative to the run's start on
// the baseline (y downwards).
struct PlacedGlyph {
  std::uint32_t glyph = 0;
  float x = 0;
  float y = 0;
};

struct ShapedText {
  std::vector<PlacedGlyph> glyphs;
  float advance = 0;
};

// A rasterised glyph: an 8-bit coverage bitmap (rows of `width` bytes) and its placement from
// the pen position on the baseline (left bearing, and top above the baseline).
struct GlyphBitmap {
  int width = 0;
  int height = 0;
  int left = 0;
  int top = 0;
  std::vector<std::uint8_t> coverage;
};

// A place where a line of text may end (Unicode line breaking): the byte offset the next line
// would start at, and whether a line must end there (after a line feed).
struct BreakOpportunity {
  std::size_t position = 0;
  bool mandatory = false;
  friend bool operator==(const BreakOpportunity&, const BreakOpportunity&) = default;
};

struct [[nodiscard]] BuiltinFontError {
  std::string_view file;  // the built-in font's file name
  std::string text;       // the font library's text
};

class FontEngine {
 public:
  [[nodiscard]] static std::expected<FontEngine, std::string> create();
  // With the eight built-in fonts in their slots; fails only if one of them is rejected.
  [[nodiscard]] static std::expected<FontEngine, std::string> with_builtin_fonts();

  FontEngine(FontEngine&&) noexcept;
  FontEngine& operator=(FontEngine&&) noexcept;
  ~FontEngine();

  // Registers a font from memory that outlives the engine (the built-in fonts). The error is
  // the font library's text ("unknown file format", ...).
  [[nodiscard]] std::expected<void, std::string> add_font(FontSlot slot,
                                                          std::span<const unsigned char> bytes);
  // Registers a font from bytes the engine keeps (a font read from a file).
  [[nodiscard]] std::expected<void, std::string> add_font(FontSlot slot,
                                                          std::vector<unsigned char> bytes);
  // Registers the font file at `path`; the error is the system's or the font library's text.
  [[nodiscard]] std::expected<void, std::string> add_font_file(FontSlot slot,
                                                               const std::string& path);
  // Puts the eight built-in fonts in their slots; the error names the font that was rejected.
  [[nodiscard]] std::expected<void, BuiltinFontError> add_builtin_fonts();
  bool has_font(FontSlot slot) const;

  float measure(FontSlot slot, float size, std::string_view text);
  std::size_t break_text(FontSlot slot, float size, std::string_view text, float width);
  // The lines break_text gives when it is asked again for the rest after each line, from one
  // shaping of the whole paragraph; the lines end where nothing more fits.
  std::vector<LineRange> break_lines(FontSlot slot, float size, std::string_view text, float width);
  // Where `text` may be broken into lines, in increasing order, the last at its end: the places
  // break_text and break_lines choose from.
  std::vector<BreakOpportunity> break_opportunities(std::string_view text);
  FontMetrics metrics(FontSlot slot, float size) const;
  ShapedText shape(FontSlot slot, float size, std::string_view text);

  // Coverage of one glyph at `pixel_size` pixels per em.
  GlyphBitmap rasterize(FontSlot slot, std::uint32_t glyph, float pixel_size);

  // A number that changes whenever a slot gets another font.
  std::uint32_t generation() const;

 private:
  struct Impl;
  explicit FontEngine(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace quillon
