// Reading what the audio device played: a capture of SDL's disk audio driver (raw mono 32-bit
// floats in the machine's byte order, as the program asks for them) split into notes, with the
// pitch of each measured from its zero crossings.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstring>
#include <fstream>
#include <iterator>
#include <span>
#include <string>
#include <vector>

namespace quillon::test_support {

inline std::vector<float> read_float_samples(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<char> bytes{std::istreambuf_iterator<char>(in), {}};
  std::vector<float> samples(bytes.size() / sizeof(float));
  std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(float));
  return samples;
}

// One stretch of sound: [start, end) in samples.
struct CapturedNote {
  std::size_t start = 0;
  std::size_t end = 0;
  std::size_t size() const { return end - start; }
};

// The stretches of sound separated by at least `min_gap` samples of silence (|sample| <=
// `threshold`). A tone starting at phase 0 begins with one silent sample, so a note starts one
// sample after its tone; that shifts every note alike.
inline std::vector<CapturedNote> find_notes(std::span<const float> samples,
                                            std::size_t min_gap = 64, float threshold = 1e-6f) {
  std::vector<CapturedNote> notes;
  std::size_t quiet = min_gap;  // samples of silence since the last sound
  for (std::size_t i = 0; i < samples.size(); ++i) {
    if (std::fabs(samples[i]) > threshold) {
      if (quiet >= min_gap) notes.push_back({i, i + 1});
      notes.back().end = i + 1;
      quiet = 0;
    } else {
      ++quiet;
    }
  }
  return notes;
}

// The mean frequency in hertz of a tone: half-periods between the first and last zero crossing
// (each placed between its two samples by linear interpolation). 0 with fewer than two.
inline double zero_crossing_frequency(std::span<const float> samples, double sample_rate) {
  double first = -1.0;
  double last = -1.0;
  std::size_t crossings = 0;
  for (std::size_t i = 1; i < samples.size(); ++i) {
    const float a = samples[i - 1];
    const float b = samples[i];
    if ((a < 0.0f && b >= 0.0f) || (a >= 0.0f && b < 0.0f)) {
      if (a == 0.0f) continue;  // a tone's first sample is 0: not a crossing
      const double at = static_cast<double>(i - 1) + a / static_cast<double>(a - b);
      if (first < 0.0) first = at;
      last = at;
      ++crossings;
    }
  }
  if (crossings < 2) return 0.0;
  return static_cast<double>(crossings - 1) / 2.0 / ((last - first) / sample_rate);
}

}  // namespace quillon::test_support
