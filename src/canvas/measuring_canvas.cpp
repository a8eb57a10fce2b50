/*
 * Passes each measuring call on to the engine that the derived class returns from fonts(), keeping
 * no result here. The engine is fetched anew on each call, so fonts() must be able to answer
 * whenever text is measured.
 */
#include "canvas/measuring_canvas.hpp"

namespace quillon {

float MeasuringCanvas::measure_text(FontSlot font, float size, std::string_view text) {
  return fonts().measure(font, size, text);
}

std::size_t MeasuringCanvas::break_text(FontSlot font, float size, std::string_view text,
                                        float width) {
  return fonts().break_text(font, size, text, width);
}

std::vector<LineRange> MeasuringCanvas::break_lines(FontSlot font, float size,
                                                    std::string_view text, float width) {
  return fonts().break_lines(font, size, text, width);
}

FontMetrics MeasuringCanvas::font_metrics(FontSlot font, float size) {
  return fonts().metrics(font, size);
}

}  // namespace quillon
