// Self-voicing's speech made and played by the program itself: a SpeechVoice synthesises the
// text into samples, which go to the output's speech channel, mixed with the interface sounds.
// An utterance is made one piece (a sentence, or a clause of a long one) at a time: the first
// piece at once, so that speech starts quickly after the key that asked for it, and each
// further piece on a later tick, shortly before the output needs it, so that no frame waits
// for the synthesis of a whole long text.
#pragma once

#include <cstddef>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "audio/interface_sound.hpp"
#include "audio/speech.hpp"
#include "audio/speech_voice.hpp"

namespace quillon {

// The pieces an utterance is made in, in order: it is split after each sentence's end (".",
// "!", "?", ";" or ":" followed by white space, or a line feed), and a piece longer than
// `max_bytes` is split again at the last ", " or space before that length (at a character
// boundary when it has none). White space around the pieces is dropped; none is empty.
std::vector<std::string> utterance_pieces(std::string_view text, std::size_t max_bytes = 160);

// How loud speech is in the mix, next to the interface sounds (which peak at 0.12).
inline constexpr float kSpeechGain = 0.5f;

class Speaker final : public Speech {
 public:
  // Speaks through `output`, which must outlive the speaker.
  Speaker(std::unique_ptr<SpeechVoice> voice, SoundOutput& output);

  void say(std::string_view text) override;
  void stop() override;
  bool speaking() const override;
  void update() override;

 private:
  // Synthesises the next piece and appends it, converted to the output's rate, to ready_.
  void make_next_piece();
  // Hands the output as much of ready_ as it takes.
  void hand_over();

  std::unique_ptr<SpeechVoice> voice_;
  SoundOutput& output_;
  std::deque<std::string> pieces_;  // still to be synthesised
  std::vector<float> ready_;        // synthesised, at the output's rate, not yet handed over
  std::size_t handed_ = 0;          // of ready_
  std::vector<float> synthesised_;  // one piece at the voice's rate (kept for its capacity)
  // The rate conversion runs on across pieces: the next output sample lies `position` of the
  // way from `previous` to the piece's first sample.
  double position_ = 0;
  float previous_ = 0;
};

}  // namespace quillon
