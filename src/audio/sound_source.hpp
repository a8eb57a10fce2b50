// The sound descriptions the player hands to the output (a gliding sine tone, a noise burst,
// a tone after a stretch of silence) and the generator that turns one into samples, one at a
// time, on the audio thread. Everything is computed in 32-bit floats, sample by sample.
#pragma once

#include <cstdint>
#include <variant>
#include <vector>

namespace quillon {

inline constexpr std::uint32_t kSampleRate = 44100;

// A sine tone with a gliding pitch and an exponentially falling level.
struct ToneSound {
  std::uint32_t samples = 0;  // length of the sound
  float phase = 0.0f;         // radians at the first sample
  float frequency = 0.0f;     // hertz at the first sample
  float glide = 0.0f;         // change of the frequency in hertz per second, may be negative
  float amplitude = 0.0f;     // full scale is 1.0
  float decay = 1.0f;         // factor applied to the amplitude after every sample
  std::uint32_t sample_rate = kSampleRate;
};

// A burst of white noise from a linear congruential generator, with a falling level.
struct NoiseSound {
  std::uint32_t samples = 0;
  float amplitude = 0.0f;
  float decay = 1.0f;
  std::uint32_t seed = 0;
  std::uint32_t sample_rate = kSampleRate;
};

// A tone preceded by `delay` seconds of silence (at the tone's sample rate).
struct DelayedTone {
  float delay = 0.0f;
  ToneSound tone;
};

using SoundSource = std::variant<ToneSound, NoiseSound, DelayedTone>;

// Samples of silence before a delayed tone starts: the delay times the rate, to the nearest
// sample (0.12 s at 44 100 Hz is 5292 samples).
std::uint32_t delay_samples(const DelayedTone& sound);

// Every sample a source produces, silence included.
std::uint32_t sample_count(const SoundSource& source);
std::uint32_t sample_rate(const SoundSource& source);

// The playing state of one source. Trivially copyable and allocation-free, so a fixed pool of
// them can live in the mixer.
class SoundGenerator {
 public:
  SoundGenerator() = default;  // already finished
  explicit SoundGenerator(const SoundSource& source);

  bool finished() const { return silence_ == 0 && remaining_ == 0; }
  // The next sample; 0 once finished.
  float next();

 private:
  enum class Kind : std::uint8_t { tone, noise };
  Kind kind_ = Kind::tone;
  std::uint32_t silence_ = 0;    // samples of silence still to come before the sound
  std::uint32_t remaining_ = 0;  // samples of the sound still to come
  std::uint32_t rate_ = kSampleRate;
  float phase_ = 0.0f;
  float frequency_ = 0.0f;
  float glide_ = 0.0f;
  float amplitude_ = 0.0f;
  float decay_ = 1.0f;
  std::uint32_t state_ = 0;  // noise generator state
};

// All samples of a source at its own rate, for tests and tools (allocates).
std::vector<float> render(const SoundSource& source);

}  // namespace quillon
