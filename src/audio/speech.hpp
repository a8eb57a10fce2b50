// What the player says aloud when the reader turns self-voicing on: one utterance at a time, a
// new one cutting the one before. The player only hands over plain text; how it becomes sound
// and reaches the output is the audio module's (speaker.hpp), and tests put a recording fake in
// its place.
#pragma once

#include <string_view>

namespace quillon {

class Speech {
 public:
  virtual ~Speech() = default;
  // Starts saying `text` (plain text, no markup), cutting whatever is being said. An empty
  // text only cuts.
  virtual void say(std::string_view text) = 0;
  // Cuts whatever is being said.
  virtual void stop() = 0;
  // Whether anything said is still to be heard.
  virtual bool speaking() const = 0;
  // Once a tick: makes more of the utterance and hands it to the output.
  virtual void update() = 0;
};

}  // namespace quillon
