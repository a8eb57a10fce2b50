/*
 * Passes speech samples between two threads through a ring indexed by running counts modulo the
 * capacity. write() advances the written count and mix_into() the read count, while cut() only
 * marks a position for the consumer to skip to.
 */
#include "audio/speech_stream.hpp"

#include <algorithm>

namespace quillon {

SpeechStream::SpeechStream() : ring_(new float[kCapacity]()) {}

std::size_t SpeechStream::write(std::span<const float> samples) {
  const std::uint64_t written = written_.load(std::memory_order_relaxed);
  // Room is counted from what the consumer has really passed: samples dropped by a cut may
  // still be in the middle of being read until its next mix.
  const std::uint64_t used = written - read_.load(std::memory_order_acquire);
  const std::size_t count = std::min<std::size_t>(samples.size(), kCapacity - used);
  for (std::size_t i = 0; i < count; ++i) ring_[(written + i) % kCapacity] = samples[i];
  // Released after the samples are stored, so a consumer that acquires this count also sees the
  // samples below it.
  written_.store(written + count, std::memory_order_release);
  return count;
}

void SpeechStream::cut() {
  cut_at_.store(written_.load(std::memory_order_relaxed), std::memory_order_release);
}

std::size_t SpeechStream::pending() const {
  const std::uint64_t written = written_.load(std::memory_order_relaxed);
  const std::uint64_t from =
      std::max(read_.load(std::memory_order_acquire), cut_at_.load(std::memory_order_relaxed));
  return static_cast<std::size_t>(written - std::min(from, written));
}

bool SpeechStream::playing() const {
  const std::uint64_t written = written_.load(std::memory_order_acquire);
  return std::max(read_.load(std::memory_order_relaxed), cut_at_.load(std::memory_order_acquire)) <
         written;
}

void SpeechStream::mix_into(std::span<float> out) {
  const std::uint64_t written = written_.load(std::memory_order_acquire);
  std::uint64_t read =
      std::max(read_.load(std::memory_order_relaxed), cut_at_.load(std::memory_order_acquire));
  // A cut made after written was loaded can lie beyond it; without the inner min the subtraction
  // would wrap to a huge count.
  const std::size_t count = static_cast<std::size_t>(
      std::min<std::uint64_t>(out.size(), written - std::min(read, written)));
  for (std::size_t i = 0; i < count; ++i) out[i] += ring_[(read + i) % kCapacity];
  read += count;
  // Released after the reads, so write() reuses these slots only once they have been read.
  read_.store(read, std::memory_order_release);
}

}  // namespace quillon
