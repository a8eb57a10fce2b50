/*
 * Renders tones, noise and delayed tones to float vectors and compares them with values worked out
 * by hand, then holds the table of interface sounds to the same arithmetic. The first tests build
 * their sounds here; the later ones take sources from interface_sound_sources, render them one at
 * a time, and finally let a Mixer play the two sources of the save sound together. Lengths and
 * delays are compared in whole samples, so a change in how seconds are rounded shows up here.
 */
#include "audio/sound_source.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "audio/interface_sounds.hpp"
#include "audio/mixer.hpp"
#include "support/audio_capture.hpp"

namespace quillon {
namespace {

TEST(ToneSound, GlidesAndDecaysSampleBySample) {
  // At 8 Hz with 1 Hz gliding 8 Hz per second the frequency is 1, 2, 3 Hz at samples 0, 1, 2,
  // so the phase steps by 2 pi f / 8: 0, pi/4, 3pi/4, 3pi/2. The level halves every sample.
  const ToneSound tone{.samples = 4,
                       .phase = 0.0f,
                       .frequency = 1.0f,
                       .glide = 8.0f,
                       .amplitude = 1.0f,
                       .decay = 0.5f,
                       .sample_rate = 8};
  const std::vector<float> samples = render(tone);
  ASSERT_EQ(samples.size(), 4u);
  EXPECT_EQ(samples[0], 0.0f);
  EXPECT_NEAR(samples[1], 0.5f * std::sqrt(0.5f), 1e-6f);
  EXPECT_NEAR(samples[2], 0.25f * std::sqrt(0.5f), 1e-6f);
  // At a phase of 3pi/2 the sine is -1, and the level has halved three times: 0.5 * 0.5 * 0.5 =
  // 0.125.
  EXPECT_NEAR(samples[3], -0.125f, 1e-6f);
}

// A phase of a quarter turn puts the sine at 1, and a frequency of 0 holds it there. Glide and
// decay are left out, so two equal samples also show that their defaults neither glide nor fade.
TEST(ToneSound, StartsAtTheGivenPhase) {
  const ToneSound tone{.samples = 2, .phase = 1.5707964f, .frequency = 0.0f, .amplitude = 0.25f};
  EXPECT_EQ(render(tone), (std::vector<float>{0.25f, 0.25f}));
}

TEST(NoiseSound, Seed12345GivesTheGeneratorsSequence) {
  // state = state * 1103515245 + 12345 mod 2^32, from 12345:
  //   12345 * 1103515245 + 12345 = 13622895711870 = 3171 * 2^32 + 3554416254
  //   3554416254 >> 16 = 54236; 54236 / 32768 - 1 = 0.6551513671875
  //   next states 2802067423 (>> 16 = 42756) and 3596950572 (>> 16 = 54885)
  // times the amplitude 0.05, then 0.05 * 0.999, then 0.05 * 0.999 * 0.999 (float products).
  const NoiseSound noise{
      .samples = 1764, .amplitude = 0.05f, .decay = 0.999f, .seed = 12345, .sample_rate = 44100};
  const std::vector<float> samples = render(noise);
  ASSERT_EQ(samples.size(), 1764u);
  EXPECT_FLOAT_EQ(samples[0], 0.6551513671875f * 0.05f);
  EXPECT_FLOAT_EQ(samples[1], 0.3048095703125f * 0.04995f);
  EXPECT_FLOAT_EQ(samples[2], 0.674957275390625f * 0.04990005f);
  EXPECT_EQ(render(noise), samples);
  // 16 bits of state divided by 32768, less 1, run from -1 to 65535 / 32768 - 1 = 0.99997, so the
  // lower bound can be reached and the upper one cannot.
  for (float sample : samples) {
    EXPECT_GE(sample, -0.05f);
    EXPECT_LT(sample, 0.05f);
  }
}

TEST(DelayedTone, IsSilenceThenTheTone) {
  const ToneSound tone{.samples = 100, .frequency = 660, .amplitude = 0.1f, .decay = 0.9995f};
  const DelayedTone delayed{.delay = 0.12f, .tone = tone};
  EXPECT_EQ(delay_samples(delayed), 5292u);
  const std::vector<float> samples = render(delayed);
  ASSERT_EQ(samples.size(), 5392u);
  const std::vector<float> silence(samples.begin(), samples.begin() + 5292);
  EXPECT_EQ(silence, std::vector<float>(5292, 0.0f));
  // The tone's phase and level start when the silence ends, so the tail equals the undelayed tone
  // exactly.
  EXPECT_EQ(std::vector<float>(samples.begin() + 5292, samples.end()), render(tone));
}

struct NamedSound {
  InterfaceSound sound;
  std::uint32_t samples;  // of the whole sound, silence included
  int milliseconds;
};

TEST(InterfaceSounds, LastAsLongAsTheirTableSaysAndStartAtZero) {
  const NamedSound table[] = {
      {InterfaceSound::navigate, 1102, 25},    {InterfaceSound::back, 2646, 60},
      {InterfaceSound::pause_noise, 1764, 40}, {InterfaceSound::confirm, 3528, 80},
      {InterfaceSound::load, 6615, 150},       {InterfaceSound::save, 9702, 220},
      {InterfaceSound::advance, 1323, 30},     {InterfaceSound::line, 2205, 50},
      {InterfaceSound::choose, 5292, 120},     {InterfaceSound::return_back, 5292, 120},
  };
  ASSERT_EQ(std::size(table), kInterfaceSoundCount);
  for (const NamedSound& row : table) {
    SCOPED_TRACE(static_cast<int>(row.sound));
    const auto sources = interface_sound_sources(row.sound);
    ASSERT_EQ(sources.size(), row.sound == InterfaceSound::save ? 2u : 1u);
    std::uint32_t longest = 0;
    for (const SoundSource& source : sources) {
      EXPECT_EQ(sample_rate(source), 44100u);
      // The sources of one sound play together, so its length is that of the longest, not the sum.
      longest = std::max(longest, sample_count(source));
      const std::vector<float> samples = render(source);
      const std::size_t first = std::holds_alternative<DelayedTone>(source)
                                    ? delay_samples(std::get<DelayedTone>(source))
                                    : 0;
      // A tone starting at phase 0 has a first sample of exactly 0 and has left it by the next.
      // Noise has no phase and may begin at any level, so it is left out.
      if (!std::holds_alternative<NoiseSound>(source)) {
        EXPECT_EQ(samples[first], 0.0f);
        EXPECT_NE(samples[first + 1], 0.0f);
      }
    }
    EXPECT_EQ(longest, row.samples);
    // The lengths are not whole milliseconds: 1102 samples last 24.99 ms, which rounds to 25.
    EXPECT_EQ(std::lround(longest * 1000.0 / 44100), row.milliseconds);
  }
}

TEST(InterfaceSounds, SaveSoundsSecondNoteFollows5292SamplesAfterTheFirst) {
  Mixer mixer;
  ASSERT_TRUE(mixer.add(interface_sound_sources(InterfaceSound::save)));
  std::vector<float> out(12000);
  mixer.mix(out);
  const auto notes = test_support::find_notes(out);
  ASSERT_EQ(notes.size(), 2u);
  EXPECT_EQ(notes[1].start - notes[0].start, 5292u);
  const std::span<const float> samples(out);
  EXPECT_NEAR(test_support::zero_crossing_frequency(samples.subspan(notes[0].start, 441), 44100), 441,
              1.0);
  EXPECT_NEAR(test_support::zero_crossing_frequency(samples.subspan(notes[1].start, 441), 44100), 660,
              1.0);
}

}  // namespace
}  // namespace quillon
