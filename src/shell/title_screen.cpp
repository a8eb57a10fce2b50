/*
 * Paints a background with one centred title scaled to the window, and ends the loop when a close
 * is requested.
 */
#include "shell/title_screen.hpp"

#include <algorithm>

namespace quillon {

void TitleScreen::handle_event(const WindowEvent& event, LoopControl& loop, const Modifiers&) {
  if (std::holds_alternative<CloseRequested>(event)) loop.end_loop();
}

void TitleScreen::draw(Canvas& canvas) {
  canvas.clear(options_.background);
  // Written as negated comparisons so that a NaN extent is turned away too, not just zero or less.
  if (options_.title.empty() || !(options_.view_width > 0) || !(options_.view_height > 0)) return;
  const PixelSize size = canvas.size();
  // At 1920 x 1200 with a 16 x 9 view this is min(120, 133.3) = 120.
  const float unit = std::min(static_cast<float>(size.width) / options_.view_width,
                              static_cast<float>(size.height) / options_.view_height);
  canvas.text({static_cast<float>(size.width) / 2, static_cast<float>(size.height) / 2},
              options_.title,
              {.font = FontSlot::default_regular,
               .size = options_.title_size * unit,
               .color = options_.title_color,
               .align = {HorizontalAlign::center, VerticalAlign::middle}});
}

}  // namespace quillon
