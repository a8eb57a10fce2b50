// Where the glyphs of a recorded text call really fall: each glyph's coverage box in canvas
// pixels, with the call's alignment applied as the canvas applies it, so drawing tests can ask
// whether a text stays inside the box it is drawn in.
#pragma once

#include <vector>

#include "canvas/recording_canvas.hpp"

namespace quillon::test_support {

inline std::vector<Rect> glyph_ink(RecordingCanvas& canvas, const recorded::Text& text) {
  FontEngine& fonts = canvas.fonts();
  const TextStyle& style = text.style;
  const ShapedText shaped = fonts.shape(style.font, style.size, text.text);
  const FontMetrics metrics = fonts.metrics(style.font, style.size);
  Point pen = text.at;
  if (style.align.horizontal == HorizontalAlign::center) pen.x -= shaped.advance / 2;
  if (style.align.horizontal == HorizontalAlign::right) pen.x -= shaped.advance;
  switch (style.align.vertical) {
    case VerticalAlign::baseline:
      break;
    case VerticalAlign::middle:
      pen.y += (metrics.ascender + metrics.descender) / 2;
      break;
    case VerticalAlign::top:
      pen.y += metrics.ascender;
      break;
    case VerticalAlign::bottom:
      pen.y += metrics.descender;
      break;
  }
  std::vector<Rect> ink;
  for (const PlacedGlyph& glyph : shaped.glyphs) {
    const GlyphBitmap bitmap = fonts.rasterize(style.font, glyph.glyph, style.size);
    if (bitmap.width == 0 || bitmap.height == 0) continue;  // white space
    ink.push_back({pen.x + glyph.x + static_cast<float>(bitmap.left),
                   pen.y + glyph.y - static_cast<float>(bitmap.top),
                   static_cast<float>(bitmap.width), static_cast<float>(bitmap.height)});
  }
  return ink;
}

// True when `inner` lies inside `outer` without touching its edges.
inline bool strictly_inside(Rect inner, Rect outer) {
  return inner.x > outer.x && inner.y > outer.y && inner.x + inner.width < outer.x + outer.width &&
         inner.y + inner.height < outer.y + outer.height;
}

// The part of a box an outline of `line_width` centred on its edge leaves uncovered.
inline Rect inside_outline(Rect box, float line_width) {
  return {box.x + line_width / 2, box.y + line_width / 2, box.width - line_width,
          box.height - line_width};
}

}  // namespace quillon::test_support
