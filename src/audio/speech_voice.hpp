// A speech synthesiser: text in, samples out, on the calling thread. The speech library is
// wrapped in one file (espeak_voice.cpp), loaded when the reader first turns self-voicing on, so
// the program runs without it and says why self-voicing is unavailable.
#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace quillon {

class SpeechVoice {
 public:
  virtual ~SpeechVoice() = default;
  // The rate of the samples synthesise() makes.
  virtual std::uint32_t sample_rate() const = 0;
  // Appends the samples of `text` said aloud (mono, full scale 1). Blocks until it is made: the
  // caller keeps each piece short.
  virtual void synthesise(std::string_view text, std::vector<float>& samples) = 0;
};

struct SpeechVoiceOptions {
  // A language tag as the speech library knows it ("en", "fr", "pt-BR"); the system's default
  // voice of that language speaks, at the system's default rate.
  std::string language = "en";
  // The speech library's shared object.
  std::string library = "libespeak-ng.so.1";
};

// Loads the speech library and its voice data and picks the voice. The error says why it could
// not ("libespeak-ng.so.1: cannot open shared object file", "no voice for language xx"). The
// library keeps one state per process: it is started on the first call and stays for the run,
// and the voice of the last call speaks for every voice open.
std::expected<std::unique_ptr<SpeechVoice>, std::string> open_speech_voice(
    const SpeechVoiceOptions& options);

}  // namespace quillon
