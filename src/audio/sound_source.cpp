/*
 * Turns a sound description into samples. The generator's constructor copies the description's
 * parameters into its own fields; each next() call then yields one sample and advances that state,
 * through the silence first and then the tone or noise. render() relies on sample_count() matching
 * the number of samples the generator makes before it finishes.
 */
#include "audio/sound_source.hpp"

#include <cmath>
#include <numbers>

namespace quillon {
namespace {

// Merges the lambdas' call operators into one overload set, so std::visit picks by the held type
// and an alternative without a matching lambda fails to compile.
template <typename... F>
struct Overloaded : F... {
  using F::operator()...;
};

}  // namespace

std::uint32_t delay_samples(const DelayedTone& sound) {
  // Rounded in double: 0.12f times 44100 is just below 5292 in float arithmetic.
  const double samples = std::round(static_cast<double>(sound.delay) * sound.tone.sample_rate);
  // Converting a negative double to unsigned is undefined, so a negative delay becomes no silence
  // here.
  return samples > 0.0 ? static_cast<std::uint32_t>(samples) : 0;
}

std::uint32_t sample_count(const SoundSource& source) {
  return std::visit(Overloaded{
                        [](const ToneSound& s) { return s.samples; },
                        [](const NoiseSound& s) { return s.samples; },
                        [](const DelayedTone& s) { return delay_samples(s) + s.tone.samples; },
                    },
                    source);
}

std::uint32_t sample_rate(const SoundSource& source) {
  return std::visit(Overloaded{
                        [](const ToneSound& s) { return s.sample_rate; },
                        [](const NoiseSound& s) { return s.sample_rate; },
                        [](const DelayedTone& s) { return s.tone.sample_rate; },
                    },
                    source);
}

SoundGenerator::SoundGenerator(const SoundSource& source) {
  const auto start_tone = [this](const ToneSound& tone) {
    kind_ = Kind::tone;
    remaining_ = tone.samples;
    rate_ = tone.sample_rate;
    phase_ = tone.phase;
    frequency_ = tone.frequency;
    glide_ = tone.glide;
    amplitude_ = tone.amplitude;
    decay_ = tone.decay;
  };
  std::visit(Overloaded{
                 [&](const ToneSound& tone) { start_tone(tone); },
                 [&](const NoiseSound& noise) {
                   kind_ = Kind::noise;
                   remaining_ = noise.samples;
                   rate_ = noise.sample_rate;
                   amplitude_ = noise.amplitude;
                   decay_ = noise.decay;
                   state_ = noise.seed;
                 },
                 [&](const DelayedTone& delayed) {
                   start_tone(delayed.tone);
                   silence_ = delay_samples(delayed);
                 },
             },
             source);
}

float SoundGenerator::next() {
  if (silence_ > 0) {
    --silence_;
    return 0.0f;
  }
  if (remaining_ == 0) return 0.0f;
  --remaining_;
  const float rate = static_cast<float>(rate_);
  float out;
  if (kind_ == Kind::tone) {
    out = std::sin(phase_) * amplitude_;
    // Accumulating the phase keeps the wave continuous while the pitch glides; a glide of 441 at
    // 44100 Hz adds 0.01 Hz per sample.
    phase_ += 2.0f * std::numbers::pi_v<float> * frequency_ / rate;
    frequency_ += glide_ / rate;
  } else {
    state_ = state_ * 1103515245u + 12345u;  // unsigned: modulo 2^32
    // The upper 16 bits map 0..65535 onto -1 up to just below 1: seed 0 steps to 12345, whose
    // upper half is 0, giving -1.
    const float value = static_cast<float>(state_ >> 16) / 32768.0f - 1.0f;
    out = value * amplitude_;
  }
  amplitude_ *= decay_;
  return out;
}

std::vector<float> render(const SoundSource& source) {
  std::vector<float> samples(sample_count(source));
  SoundGenerator generator(source);
  for (float& sample : samples) sample = generator.next();
  return samples;
}

}  // namespace quillon
