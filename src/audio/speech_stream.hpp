// The speech channel between the main thread, which hands it speech as it is synthesised, and
// the audio thread, which plays it beside the interface sounds. A lock-free single-producer,
// single-consumer ring of samples at the mixer's rate: neither side waits for the other, and a
// cut drops whatever is still to be played without the producer touching what the consumer may
// be reading.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

namespace quillon {

class SpeechStream {
 public:
  // About 1.5 s at 44 100 Hz: the producer keeps it topped up every frame.
  static constexpr std::size_t kCapacity = std::size_t{1} << 16;

  SpeechStream();
  SpeechStream(const SpeechStream&) = delete;
  SpeechStream& operator=(const SpeechStream&) = delete;

  // Producer side; one thread only (the main thread). Appends as many of `samples` as there is
  // room for and returns how many.
  std::size_t write(std::span<const float> samples);
  // Producer side: everything written so far that has not been played is dropped; what is
  // written after it plays next.
  void cut();
  // Producer side: samples written and neither played nor cut.
  std::size_t pending() const;

  // Consumer side; one thread only (the audio thread). Adds the next samples to `out` (fewer
  // when fewer are there) and counts them played.
  void mix_into(std::span<float> out);
  // Consumer side: whether samples wait to be played.
  bool playing() const;

 private:
  std::unique_ptr<float[]> ring_;
  // Counts of samples ever written, ever played or skipped, and written before the last cut.
  // Only the producer stores written_ and cut_at_, only the consumer stores read_.
  std::atomic<std::uint64_t> written_{0};
  std::atomic<std::uint64_t> read_{0};
  std::atomic<std::uint64_t> cut_at_{0};
};

}  // namespace quillon
