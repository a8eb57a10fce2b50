// Telling speech from the interface tones in captured audio: speech spreads its energy over the
// whole voice band, a tone (however it glides) keeps nearly all of it in one octave. Each window
// of 1024 samples is looked at through a Hann-windowed discrete Fourier transform, its energy
// summed per octave from 250 Hz to 4 kHz.
#pragma once

#include <array>
#include <cmath>
#include <cstddef>
#include <numbers>
#include <span>
#include <vector>

namespace quillon::test_support {

inline constexpr std::size_t kVoiceWindow = 1024;

// The energy of each octave 250-500, 500-1000, 1000-2000 and 2000-4000 Hz in one window.
inline std::array<double, 4> octave_energies(std::span<const float> window, double rate) {
  std::array<double, 4> bands{};
  const std::size_t n = window.size();
  const double bin_hz = rate / static_cast<double>(n);
  for (std::size_t k = static_cast<std::size_t>(250 / bin_hz); k * bin_hz < 4000; ++k) {
    double re = 0;
    double im = 0;
    for (std::size_t i = 0; i < n; ++i) {
      const double hann = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * i / (n - 1));
      const double angle = 2 * std::numbers::pi * static_cast<double>(k * i) / n;
      re += hann * window[i] * std::cos(angle);
      im -= hann * window[i] * std::sin(angle);
    }
    const double hz = k * bin_hz;
    const std::size_t band = hz < 500 ? 0 : hz < 1000 ? 1 : hz < 2000 ? 2 : 3;
    bands[band] += re * re + im * im;
  }
  return bands;
}

// Whether a window sounds like speech: not near silence, and at least three of the four octaves
// each hold a fiftieth of its voice-band energy.
inline bool voice_like(std::span<const float> window, double rate) {
  const std::array<double, 4> bands = octave_energies(window, rate);
  const double total = bands[0] + bands[1] + bands[2] + bands[3];
  if (total < 1e-3) return false;
  int spread = 0;
  for (const double band : bands) spread += band >= total / 50 ? 1 : 0;
  return spread >= 3;
}

// For each window of the samples (the last partial one left out), whether it sounds like speech.
inline std::vector<bool> voice_windows(std::span<const float> samples, double rate) {
  std::vector<bool> windows;
  for (std::size_t at = 0; at + kVoiceWindow <= samples.size(); at += kVoiceWindow) {
    windows.push_back(voice_like(samples.subspan(at, kVoiceWindow), rate));
  }
  return windows;
}

}  // namespace quillon::test_support
