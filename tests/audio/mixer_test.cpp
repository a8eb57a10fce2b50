#include "audio/mixer.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace quillon {
namespace {

const ToneSound kLow{
    .samples = 700, .frequency = 300, .glide = 50, .amplitude = 0.3f, .decay = 0.999f};
const ToneSound kHigh{.samples = 500, .frequency = 900, .amplitude = 0.2f, .decay = 0.998f};

bool add(Mixer& mixer, const SoundSource& source) {
  return mixer.add({&source, 1});
}

// The first `n` samples of `source` from sample `from` on, silence past its end.
std::vector<float> excerpt(const SoundSource& source, std::size_t from, std::size_t n) {
  std::vector<float> samples = render(source);
  samples.resize(std::max(samples.size(), from + n), 0.0f);
  return {samples.begin() + static_cast<std::ptrdiff_t>(from),
          samples.begin() + static_cast<std::ptrdiff_t>(from + n)};
}

TEST(Mixer, IsSilentWithNothingToPlay) {
  Mixer mixer;
  std::vector<float> out(64, 0.5f);
  mixer.mix(out);
  EXPECT_EQ(out, std::vector<float>(64, 0.0f));
}

TEST(Mixer, SumsOverlappingSourcesSampleBySample) {
  Mixer mixer;
  ASSERT_TRUE(add(mixer, kLow));
  ASSERT_TRUE(add(mixer, kHigh));
  std::vector<float> out(800);
  mixer.mix(out);
  const std::vector<float> low = excerpt(kLow, 0, 800);
  const std::vector<float> high = excerpt(kHigh, 0, 800);
  for (std::size_t i = 0; i < out.size(); ++i) ASSERT_EQ(out[i], low[i] + high[i]) << i;
  EXPECT_EQ(mixer.active_voices(), 0u);
}

TEST(Mixer, StartsASourceAddedWhileAnotherPlaysAtOnceWithoutCuttingIt) {
  Mixer mixer;
  ASSERT_TRUE(add(mixer, kLow));
  std::vector<float> out(300);
  mixer.mix(out);
  ASSERT_TRUE(add(mixer, kLow));  // the same sound again: both play in full
  ASSERT_TRUE(add(mixer, kHigh));
  mixer.mix(out);
  const std::vector<float> first = excerpt(kLow, 300, 300);
  const std::vector<float> again = excerpt(kLow, 0, 300);
  const std::vector<float> high = excerpt(kHigh, 0, 300);
  for (std::size_t i = 0; i < out.size(); ++i)
    ASSERT_FLOAT_EQ(out[i], first[i] + again[i] + high[i]) << i;
  EXPECT_EQ(mixer.active_voices(), 3u);
}

TEST(Mixer, KeepsTheSumWithinFullScale) {
  const ToneSound loud{.samples = 400, .frequency = 100, .amplitude = 0.8f};
  Mixer mixer;
  ASSERT_TRUE(add(mixer, loud));
  ASSERT_TRUE(add(mixer, loud));
  std::vector<float> out(400);
  mixer.mix(out);
  const std::vector<float> one = render(loud);
  for (std::size_t i = 0; i < out.size(); ++i)
    ASSERT_EQ(out[i], std::clamp(2 * one[i], -1.0f, 1.0f)) << i;
  EXPECT_EQ(*std::max_element(out.begin(), out.end()), 1.0f);
  EXPECT_EQ(*std::min_element(out.begin(), out.end()), -1.0f);
}

// The volume scales the sum from the next mix on, sounds already playing too; at 0 they go on
// silently and are heard again, where they have got to, when the volume comes back.
TEST(Mixer, TheVolumeScalesEverySoundAndZeroMutesWithoutStoppingThem) {
  Mixer mixer;
  ASSERT_TRUE(add(mixer, kLow));
  ASSERT_TRUE(add(mixer, kHigh));
  mixer.set_volume(0.5f);
  std::vector<float> out(200);
  mixer.mix(out);
  const std::vector<float> low = excerpt(kLow, 0, 600);
  const std::vector<float> high = excerpt(kHigh, 0, 600);
  for (std::size_t i = 0; i < out.size(); ++i) ASSERT_EQ(out[i], (low[i] + high[i]) * 0.5f) << i;

  mixer.set_volume(0.0f);
  mixer.mix(out);
  EXPECT_EQ(out, std::vector<float>(200, 0.0f));
  EXPECT_EQ(mixer.active_voices(), 2u);

  mixer.set_volume(1.0f);
  mixer.mix(out);
  for (std::size_t i = 0; i < out.size(); ++i) ASSERT_EQ(out[i], low[400 + i] + high[400 + i]) << i;
}

// Scaled before the clamp: half the volume of a sum beyond full scale is half that sum.
TEST(Mixer, ALowerVolumeTakesALoudSumBackUnderFullScale) {
  const ToneSound loud{.samples = 400, .frequency = 100, .amplitude = 0.8f};
  Mixer mixer;
  ASSERT_TRUE(add(mixer, loud));
  ASSERT_TRUE(add(mixer, loud));
  mixer.set_volume(0.5f);
  std::vector<float> out(400);
  mixer.mix(out);
  const std::vector<float> one = render(loud);
  for (std::size_t i = 0; i < out.size(); ++i) ASSERT_EQ(out[i], (one[i] + one[i]) * 0.5f) << i;
  EXPECT_GT(*std::max_element(out.begin(), out.end()), 0.75f);
}

TEST(Mixer, DropsNewSoundsWhenEveryVoicePlaysAndSkipsThemWhenTheRingIsFull) {
  const ToneSound quiet{.samples = 200, .frequency = 440, .amplitude = 0.01f};
  Mixer mixer;
  for (std::size_t i = 0; i < Mixer::kQueueSize; ++i) ASSERT_TRUE(add(mixer, quiet));
  EXPECT_FALSE(add(mixer, quiet));
  std::vector<float> out(100);
  mixer.mix(out);  // starts the first kVoiceCount, the rest find no voice
  EXPECT_EQ(mixer.active_voices(), Mixer::kVoiceCount);
  EXPECT_EQ(mixer.dropped_sources(), Mixer::kQueueSize - Mixer::kVoiceCount);
  const std::vector<float> one = render(quiet);
  for (std::size_t i = 0; i < out.size(); ++i)
    ASSERT_NEAR(out[i], Mixer::kVoiceCount * one[i], 1e-6f) << i;

  ASSERT_TRUE(add(mixer, quiet));  // the ring is empty again, but the voices are not
  mixer.mix(out);
  for (std::size_t i = 0; i < out.size(); ++i)
    ASSERT_NEAR(out[i], Mixer::kVoiceCount * one[100 + i], 1e-6f) << i;
  mixer.mix(out);
  EXPECT_EQ(mixer.active_voices(), 0u);
}

TEST(Mixer, ConvertsASourceAtAnotherRate) {
  const ToneSound half_rate{
      .samples = 50, .frequency = 1000, .amplitude = 0.5f, .decay = 0.99f, .sample_rate = 22050};
  Mixer mixer(44100);
  ASSERT_TRUE(add(mixer, half_rate));
  std::vector<float> out(120);
  mixer.mix(out);
  const std::vector<float> source = excerpt(half_rate, 0, 51);
  for (std::size_t k = 0; k < 50; ++k) {
    EXPECT_FLOAT_EQ(out[2 * k], source[k]) << k;
    EXPECT_FLOAT_EQ(out[2 * k + 1], (source[k] + source[k + 1]) / 2) << k;
  }
  EXPECT_EQ(std::vector<float>(out.begin() + 100, out.end()), std::vector<float>(20, 0.0f));
}

// Sounds handed over from one thread while another mixes all arrive, each exactly once.
TEST(Mixer, HandsSoundsOverBetweenThreads) {
  // One sample of 1/1024 each, so the mixed total counts the sounds exactly.
  const ToneSound click{.samples = 1, .phase = 1.5707964f, .amplitude = 1.0f / 1024};
  constexpr int kSounds = 20000;
  Mixer mixer;
  std::atomic<bool> done{false};
  int accepted = 0;
  std::thread producer([&] {
    for (int i = 0; i < kSounds; ++i) {
      if (add(mixer, click)) ++accepted;
      if (i % 16 == 0) std::this_thread::yield();
    }
    done.store(true);
  });
  double total = 0;
  std::vector<float> out(16);
  while (!done.load()) {
    mixer.mix(out);
    for (float sample : out) total += sample;
  }
  producer.join();
  for (std::size_t i = 0; i < Mixer::kQueueSize; ++i) {
    mixer.mix(out);
    for (float sample : out) total += sample;
  }
  EXPECT_GT(accepted, 0);
  EXPECT_EQ(total * 1024, accepted - static_cast<double>(mixer.dropped_sources()));
}

}  // namespace
}  // namespace quillon
