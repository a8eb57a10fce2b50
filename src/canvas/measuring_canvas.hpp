// The measuring half of a canvas, answered by a FontEngine: the window's canvas and the
// recording canvas both derive from it, so text measures and breaks the same in both.
#pragma once

#include "canvas/canvas.hpp"
#include "fonts/font_engine.hpp"

namespace quillon {

class MeasuringCanvas : public Canvas {
 public:
  float measure_text(FontSlot font, float size, std::string_view text) final;
  std::size_t break_text(FontSlot font, float size, std::string_view text, float width) final;
  std::vector<LineRange> break_lines(FontSlot font, float size, std::string_view text,
                                     float width) final;
  FontMetrics font_metrics(FontSlot font, float size) final;

 protected:
  // The engine the canvas draws its text with.
  virtual FontEngine& fonts() = 0;
};

}  // namespace quillon
