// The mixer between the player and the audio device: the main thread hands it finished sound
// descriptions and speech samples, the audio thread pulls the sum of every playing source and
// the speech from it. The hand-over
// is a lock-free single-producer, single-consumer ring, and the voices are a fixed pool, so
// neither side ever waits for the other and the audio thread never allocates.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <span>

#include "audio/interface_sounds.hpp"
#include "audio/sound_source.hpp"
#include "audio/speech_stream.hpp"

namespace quillon {

class Mixer {
 public:
  static constexpr std::size_t kVoiceCount = 32;  // sources playing at once
  static constexpr std::size_t kQueueSize = 64;   // cues handed over but not yet started

  explicit Mixer(std::uint32_t sample_rate = kSampleRate);
  Mixer(const Mixer&) = delete;
  Mixer& operator=(const Mixer&) = delete;

  // Producer side; call from one thread only (the main thread). Hands over up to
  // kMaxCueSources sources that start together at the beginning of the next mix() and play
  // beside whatever already plays. Never waits; returns false, and the sound is skipped, when
  // the hand-over ring is full.
  bool add(std::span<const SoundSource> sources);
  // Producer side: what the sum of every source is multiplied by from the next mix() on, 1 as
  // the sounds are made, 0 silent. Sources keep playing (silently) while it is 0.
  void set_volume(float gain) { volume_.store(gain, std::memory_order_relaxed); }
  // Either side.
  float volume() const { return volume_.load(std::memory_order_relaxed); }
  // The speech channel, mixed in with the sources at the same volume. Its producer side is the
  // main thread's, like add().
  SpeechStream& speech() { return speech_; }
  const SpeechStream& speech() const { return speech_; }

  // Consumer side; call from one thread only (the audio thread). Starts the sources handed
  // over since the last call (dropping any that find the voice pool full), then overwrites
  // `out` with the sum of every playing source and the speech times the volume, clamped to
  // [-1, 1]. A source whose rate is not the mixer's is converted by linear interpolation.
  void mix(std::span<float> out);

  // Voices playing after the last mix(); consumer side only.
  std::size_t active_voices() const;
  // Whether a sound handed over waits for the next mix(), or speech waits to be played;
  // consumer side only.
  bool has_pending() const {
    return read_.load(std::memory_order_relaxed) != written_.load(std::memory_order_acquire) ||
           speech_.playing();
  }
  // Sources ever dropped because every voice was playing; consumer side only.
  std::size_t dropped_sources() const { return dropped_; }

 private:
  struct Cue {
    std::array<SoundSource, kMaxCueSources> sources;
    std::size_t count = 0;
  };
  struct Voice {
    SoundGenerator generator;
    bool active = false;
    // Rate conversion, used when the source's rate differs from the mixer's: the output
    // sample lies `position` of the way from `current` to `following`; `left` counts the
    // source samples not yet passed.
    bool converted = false;
    double step = 1.0;
    double position = 0.0;
    float current = 0.0f;
    float following = 0.0f;
    std::uint32_t left = 0;
  };

  void start(const SoundSource& source);
  static void add_voice(Voice& voice, std::span<float> out);

  std::uint32_t sample_rate_;
  std::array<Cue, kQueueSize> queue_{};
  std::atomic<std::size_t> written_{0};  // cues ever written; only the producer stores it
  std::atomic<std::size_t> read_{0};     // cues ever taken; only the consumer stores it
  std::atomic<float> volume_{1.0f};
  SpeechStream speech_;
  std::array<Voice, kVoiceCount> voices_{};
  std::size_t dropped_ = 0;
};

}  // namespace quillon
