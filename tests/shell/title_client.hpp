// The smallest FrameClient, for the window tests: a background colour and a centred title,
// ended by a close request, so the window, canvas and fonts are tested without a player.
#pragma once

#include <algorithm>
#include <string>
#include <utility>

#include "canvas/frame_client.hpp"

namespace quillon {

struct TitleScreenOptions {
  Color background = Color::from_rgba(0, 0, 0, 255);
  std::string title;
  Color title_color = Color::from_rgba(255, 255, 255, 255);
  // The title is title_size view units high, with the view W x H units fitted into the window.
  float title_size = 1.2f;
  float view_width = 16;
  float view_height = 9;
};

class TitleScreen final : public FrameClient {
 public:
  explicit TitleScreen(TitleScreenOptions options) : options_(std::move(options)) {}

  void update(float dt) override { elapsed_ += dt; }
  void handle_event(const WindowEvent& event, LoopControl& loop,
                    const Modifiers& modifiers) override;
  void draw(Canvas& canvas) override;

  // Story seconds passed, the sum of all updates.
  double elapsed() const { return elapsed_; }

 private:
  TitleScreenOptions options_;
  double elapsed_ = 0;
};

inline void TitleScreen::handle_event(const WindowEvent& event, LoopControl& loop,
                                      const Modifiers&) {
  if (std::holds_alternative<CloseRequested>(event)) loop.end_loop();
}

inline void TitleScreen::draw(Canvas& canvas) {
  canvas.clear(options_.background);
  if (options_.title.empty() || !(options_.view_width > 0) || !(options_.view_height > 0)) return;
  const PixelSize size = canvas.size();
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
