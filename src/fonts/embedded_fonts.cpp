/*
 * Gives access to font files linked into the binary as pairs of begin and end symbols. The macros
 * declare those symbols and turn a pair into a named span over the linked bytes, without copying
 * them.
 */
#include "fonts/embedded_fonts.hpp"

#define QUILLON_FONT_SYMBOLS(n)                          \
  extern const unsigned char quillon_font_##n##_begin[]; \
  extern const unsigned char quillon_font_##n##_end[];

extern "C" {
// C linkage keeps the names unmangled, so they match the symbols as spelled by the macro.
QUILLON_FONT_SYMBOLS(0)
QUILLON_FONT_SYMBOLS(1)
QUILLON_FONT_SYMBOLS(2)
QUILLON_FONT_SYMBOLS(3)
QUILLON_FONT_SYMBOLS(4)
QUILLON_FONT_SYMBOLS(5)
QUILLON_FONT_SYMBOLS(6)
QUILLON_FONT_SYMBOLS(7)
}

namespace quillon {
namespace {

std::span<const unsigned char> bytes(const unsigned char* begin, const unsigned char* end) {
  // The end symbol marks the position after the last byte, so the difference is the size.
  return {begin, static_cast<std::size_t>(end - begin)};
}

}  // namespace

#define QUILLON_FONT(n, name)                                                  \
  EmbeddedFont {                                                               \
    "resources/" name, bytes(quillon_font_##n##_begin, quillon_font_##n##_end) \
  }

// The table is built on the first call. Its order matters: the font engine looks entries up by
// slot index.
const std::array<EmbeddedFont, 8>& embedded_fonts() {
  static const std::array<EmbeddedFont, 8> fonts{
      QUILLON_FONT(0, "DejaVuSans.ttf"),
      QUILLON_FONT(1, "DejaVuSans-Bold.ttf"),
      QUILLON_FONT(2, "DejaVuSans-Oblique.ttf"),
      QUILLON_FONT(3, "DejaVuSans-BoldOblique.ttf"),
      QUILLON_FONT(4, "DejaVuSansMono.ttf"),
      QUILLON_FONT(5, "DejaVuSansMono-Bold.ttf"),
      QUILLON_FONT(6, "DejaVuSansMono-Oblique.ttf"),
      QUILLON_FONT(7, "DejaVuSansMono-BoldOblique.ttf"),
  };
  return fonts;
}

}  // namespace quillon
