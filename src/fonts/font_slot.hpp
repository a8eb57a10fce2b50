// The eight font slots the program draws text with: the default (proportional) family and the
// mono family, each regular, bold, italic and bold italic, in this fixed order.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace quillon {

enum class FontSlot : std::uint8_t {
  default_regular,
  default_bold,
  default_italic,
  default_bold_italic,
  mono,
  mono_bold,
  mono_italic,
  mono_bold_italic,
};

inline constexpr std::size_t kFontSlotCount = 8;

inline constexpr std::array<FontSlot, kFontSlotCount> kFontSlots{
    FontSlot::default_regular,
    FontSlot::default_bold,
    FontSlot::default_italic,
    FontSlot::default_bold_italic,
    FontSlot::mono,
    FontSlot::mono_bold,
    FontSlot::mono_italic,
    FontSlot::mono_bold_italic,
};

// Vertical metrics of a font at a size, in pixels: ascender above the baseline (positive),
// descender below it (negative, as fonts give it), and the font's suggested line height.
struct FontMetrics {
  float ascender = 0;
  float descender = 0;
  float line_height = 0;
};

constexpr std::size_t slot_index(FontSlot slot) {
  return static_cast<std::size_t>(slot);
}

enum class FontFamily : std::uint8_t { sans, mono };
// One visual line of a broken paragraph: the bytes [first, end) of the paragraph (a line keeps
// the white space and the line feed it breaks after) and its width in pixels without that
// trailing white space.
struct LineRange {
  std::size_t first = 0;
  std::size_t end = 0;
  float width = 0;
  friend bool operator==(const LineRange&, const LineRange&) = default;
};

// Bold and italic as flags: bold | italic is bold italic.
enum class FontStyle : std::uint8_t { regular = 0, bold = 1, italic = 2, bold_italic = 3 };

constexpr FontStyle operator|(FontStyle a, FontStyle b) {
  return static_cast<FontStyle>(static_cast<std::uint8_t>(a) | static_cast<std::uint8_t>(b));
}

// The slot of a family with a style.
constexpr FontSlot font_slot(FontFamily family, FontStyle style) {
  return static_cast<FontSlot>((family == FontFamily::mono ? 4 : 0) +
                               static_cast<std::uint8_t>(style));
}
static_assert(font_slot(FontFamily::mono, FontStyle::bold | FontStyle::italic) ==
              FontSlot::mono_bold_italic);
static_assert(font_slot(FontFamily::sans, FontStyle::italic) == FontSlot::default_italic);

}  // namespace quillon
