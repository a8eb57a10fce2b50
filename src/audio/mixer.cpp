/*
 * Passes cues from the thread calling add() to the one calling mix() through a ring without a
 * lock, and turns them into samples. mix() first moves waiting cues into a fixed pool of voices,
 * then sums the active voices and speech, scales and clamps. Each ring counter has one writer, so
 * add() must not run on two threads at once, nor mix().
 */
#include "audio/mixer.hpp"

#include <algorithm>
#include <cassert>

namespace quillon {

Mixer::Mixer(std::uint32_t sample_rate) : sample_rate_(sample_rate) {}

bool Mixer::add(std::span<const SoundSource> sources) {
  assert(sources.size() <= kMaxCueSources);
  const std::size_t written = written_.load(std::memory_order_relaxed);
  // The counters only grow, and their difference is the number of cues waiting. The acquire pairs
  // with the release in mix(), so a slot is refilled only after its cue has been read.
  if (written - read_.load(std::memory_order_acquire) == kQueueSize) return false;
  Cue& cue = queue_[written % kQueueSize];
  cue.count = std::min(sources.size(), kMaxCueSources);
  std::copy_n(sources.begin(), cue.count, cue.sources.begin());
  written_.store(written + 1, std::memory_order_release);
  return true;
}

void Mixer::start(const SoundSource& source) {
  const auto free = std::find_if(voices_.begin(), voices_.end(),
                                 [](const Voice& voice) { return !voice.active; });
  if (free == voices_.end()) {  // pool full: the new sound is dropped, none is cut
    ++dropped_;
    return;
  }
  Voice& voice = *free;
  voice = Voice{};
  voice.generator = SoundGenerator(source);
  voice.active = !voice.generator.finished();
  const std::uint32_t rate = quillon::sample_rate(source);
  if (rate != sample_rate_ && rate > 0) {
    voice.converted = true;
    // Source samples passed per output sample: a 22050 Hz source in a 44100 Hz mix steps by 0.5,
    // so every second output lies halfway between two source samples.
    voice.step = static_cast<double>(rate) / sample_rate_;
    voice.left = sample_count(source);
    voice.current = voice.generator.next();
    voice.following = voice.generator.next();
    voice.active = voice.left > 0;
  }
}

void Mixer::add_voice(Voice& voice, std::span<float> out) {
  if (!voice.converted) {
    for (float& sample : out) {
      if (voice.generator.finished()) break;
      sample += voice.generator.next();
    }
    voice.active = !voice.generator.finished();
    return;
  }
  for (float& sample : out) {
    if (voice.left == 0) break;
    sample +=
        voice.current + (voice.following - voice.current) * static_cast<float>(voice.position);
    voice.position += voice.step;
    while (voice.position >= 1.0 && voice.left > 0) {
      voice.position -= 1.0;
      voice.current = voice.following;
      voice.following = voice.generator.next();  // 0 past the end
      --voice.left;
    }
  }
  // Judged by `left`, as the generator runs one sample ahead and finishes before its last sample
  // has been played.
  voice.active = voice.left > 0;
}

void Mixer::mix(std::span<float> out) {
  std::size_t read = read_.load(std::memory_order_relaxed);
  const std::size_t written = written_.load(std::memory_order_acquire);
  for (; read != written; ++read) {
    const Cue& cue = queue_[read % kQueueSize];
    for (std::size_t i = 0; i < cue.count; ++i) start(cue.sources[i]);
  }
  read_.store(read, std::memory_order_release);

  std::fill(out.begin(), out.end(), 0.0f);
  for (Voice& voice : voices_) {
    if (voice.active) add_voice(voice, out);
  }
  speech_.mix_into(out);
  // Scaled before the clamp, so that a quieter volume also takes a loud sum back under full
  // scale instead of making its clipped peaks quieter.
  const float volume = volume_.load(std::memory_order_relaxed);
  for (float& sample : out) sample = std::clamp(sample * volume, -1.0f, 1.0f);
}

// A cue still in the ring is not counted until mix() starts it.
std::size_t Mixer::active_voices() const {
  return static_cast<std::size_t>(std::count_if(voices_.begin(), voices_.end(),
                                                [](const Voice& voice) { return voice.active; }));
}

}  // namespace quillon
