// The smallest FrameClient: a background colour and a centred title, ended by a close request.
// It shows the window, canvas and fonts at work before there is a player to drive them.
#pragma once

#include <string>

#include "shell/frame_client.hpp"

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

}  // namespace quillon
