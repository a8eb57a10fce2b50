#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "audio/mixer.hpp"
#include "audio/speaker.hpp"
#include "audio/speech_stream.hpp"
#include "audio/speech_voice.hpp"
#include "support/voice_band.hpp"

namespace quillon {
namespace {

// --- the speech channel -----------------------------------------------------------------------

TEST(SpeechStream, PlaysInOrderAndCutsWhatIsStillToCome) {
  SpeechStream stream;
  const std::vector<float> first{0.1f, 0.2f, 0.3f, 0.4f};
  EXPECT_EQ(stream.write(first), 4u);
  EXPECT_EQ(stream.pending(), 4u);
  std::vector<float> out(3, 1.0f);
  stream.mix_into(out);  // added to what is there
  EXPECT_EQ(out, (std::vector<float>{1.1f, 1.2f, 1.3f}));
  EXPECT_EQ(stream.pending(), 1u);

  stream.cut();
  EXPECT_EQ(stream.pending(), 0u);
  const std::vector<float> second{0.5f, 0.6f};
  EXPECT_EQ(stream.write(second), 2u);
  EXPECT_EQ(stream.pending(), 2u);
  std::vector<float> next(4, 0.0f);
  stream.mix_into(next);  // 0.4 was cut: the new speech follows at once, then nothing
  EXPECT_EQ(next, (std::vector<float>{0.5f, 0.6f, 0.0f, 0.0f}));
  EXPECT_EQ(stream.pending(), 0u);
}

TEST(SpeechStream, AFullRingTakesMoreOnlyOnceTheAudioThreadHasMovedOn) {
  SpeechStream stream;
  const std::vector<float> lots(SpeechStream::kCapacity + 10, 0.25f);
  EXPECT_EQ(stream.write(lots), SpeechStream::kCapacity);
  EXPECT_EQ(stream.write(lots), 0u);
  // After a cut the samples dropped may still be being read: their room comes back with the
  // next mix, not before.
  stream.cut();
  EXPECT_EQ(stream.write(lots), 0u);
  std::vector<float> out(8, 0.0f);
  stream.mix_into(out);
  EXPECT_EQ(out, std::vector<float>(8, 0.0f));
  EXPECT_EQ(stream.write(lots), SpeechStream::kCapacity);
}

TEST(SpeechStream, IsMixedWithTheSoundsAtTheirVolume) {
  Mixer mixer;
  mixer.set_volume(0.5f);
  const std::vector<float> speech(4, 0.4f);
  mixer.speech().write(speech);
  std::vector<float> out(6, 9.0f);
  mixer.mix(out);
  EXPECT_EQ(out, (std::vector<float>{0.2f, 0.2f, 0.2f, 0.2f, 0.0f, 0.0f}));
}

// --- pieces of an utterance -------------------------------------------------------------------

TEST(UtterancePieces, SplitAfterSentencesAndWithinLongOnes) {
  struct Case {
    const char* text;
    std::size_t max;
    std::vector<std::string> pieces;
  };
  const Case cases[] = {
      {"Mara Vell. You're late, Tom! Why?", 160, {"Mara Vell.", "You're late, Tom!", "Why?"}},
      {"  one\ntwo  ", 160, {"one", "two"}},
      {"3.5 miles... e.g.x", 160, {"3.5 miles...", "e.g.x"}},  // no space after the dot: one word
      {"", 160, {}},
      {" .  ", 160, {"."}},
      {"alpha beta, gamma delta", 14, {"alpha beta,", "gamma delta"}},
      {"alpha beta gamma", 12, {"alpha beta", "gamma"}},
      {"abcdefgh", 3, {"abc", "def", "gh"}},
      {"\xC3\xA9\xC3\xA9\xC3\xA9", 3, {"\xC3\xA9", "\xC3\xA9", "\xC3\xA9"}},  // whole characters
  };
  for (const Case& c : cases) EXPECT_EQ(utterance_pieces(c.text, c.max), c.pieces) << c.text;
}

// --- the speaker ------------------------------------------------------------------------------

// A voice at half the output's rate that says each piece as 2000 samples per byte, all of the
// piece's number (1 for the first piece it makes, 2 for the second, ...), and keeps the pieces.
class CountingVoice final : public SpeechVoice {
 public:
  explicit CountingVoice(std::vector<std::string>& said) : said_(said) {}
  std::uint32_t sample_rate() const override { return kSpeechOutputRate / 2; }
  void synthesise(std::string_view text, std::vector<float>& samples) override {
    said_.emplace_back(text);
    samples.insert(samples.end(), text.size() * 2000, static_cast<float>(said_.size()));
  }

 private:
  std::vector<std::string>& said_;
};

// An output whose speech goes into a real speech channel, which the test plays by hand.
class ChannelOutput final : public SoundOutput {
 public:
  void play(InterfaceSound) override {}
  void set_volume(float) override {}
  std::size_t queue_speech(std::span<const float> samples) override {
    return stream.write(samples);
  }
  void cut_speech() override { stream.cut(); }
  std::size_t speech_queued() const override { return stream.pending(); }

  // Plays `count` samples of speech and returns them.
  std::vector<float> play_speech(std::size_t count) {
    std::vector<float> out(count, 0.0f);
    stream.mix_into(out);
    return out;
  }
  SpeechStream stream;
};

struct SpeakerRig {
  std::vector<std::string> said;
  ChannelOutput output;
  Speaker speaker{std::make_unique<CountingVoice>(said), output};
};

TEST(Speaker, MakesTheFirstPieceAtOnceAndTheRestShortlyBeforeItIsNeeded) {
  SpeakerRig rig;
  // At the output's rate the pieces are 48 000, 44 000 and 24 000 samples long.
  rig.speaker.say("First piece. Second one.  Third.");
  ASSERT_EQ(rig.said.size(), 1u);
  EXPECT_TRUE(rig.speaker.speaking());
  // Over a second of speech is ready: nothing more is made yet.
  rig.speaker.update();
  EXPECT_EQ(rig.said.size(), 1u);
  // Once less than a second is left ahead of the output, the next piece is made; one per tick.
  std::vector<float> heard = rig.output.play_speech(4000);
  rig.speaker.update();
  EXPECT_EQ(rig.said, (std::vector<std::string>{"First piece.", "Second one."}));
  rig.speaker.update();
  EXPECT_EQ(rig.said.size(), 2u);
  // At the output's rate, scaled to the speech's level in the mix.
  EXPECT_EQ(heard.front(), 0.0f);  // the conversion starts from silence
  EXPECT_FLOAT_EQ(heard[100], kSpeechGain * 1);

  // It goes on until every sample is played, then is silent.
  for (int tick = 0; tick < 1000 && rig.speaker.speaking(); ++tick) {
    rig.speaker.update();
    const std::vector<float> more = rig.output.play_speech(735);
    heard.insert(heard.end(), more.begin(), more.end());
  }
  EXPECT_FALSE(rig.speaker.speaking());
  EXPECT_EQ(rig.said.size(), 3u);
  const auto samples_of = [&](float piece) {
    return static_cast<double>(std::count(heard.begin(), heard.end(), kSpeechGain * piece));
  };
  // Each piece at twice its samples (within the conversion's steps between pieces).
  EXPECT_NEAR(samples_of(1), 48000, 2);
  EXPECT_NEAR(samples_of(2), 44000, 2);
  EXPECT_NEAR(samples_of(3), 24000, 2);
}

TEST(Speaker, ANewUtteranceCutsTheOneBeforeAndStopSilences) {
  SpeakerRig rig;
  rig.speaker.say("First. Still the first.");
  rig.output.play_speech(100);
  rig.speaker.say("Next.");
  EXPECT_EQ(rig.said, (std::vector<std::string>{"First.", "Next."}));
  const std::vector<float> heard = rig.output.play_speech(30000);
  // The new one starts from silence (0, then half way to its first sample), nothing of the old.
  EXPECT_EQ(heard[0], 0.0f);
  EXPECT_EQ(std::count(heard.begin() + 2, heard.end(), kSpeechGain * 1), 0);
  EXPECT_NEAR(std::count(heard.begin(), heard.end(), kSpeechGain * 2), 20000, 2);
  // Nothing of the first utterance is made later either.
  for (int tick = 0; tick < 10; ++tick) rig.speaker.update();
  EXPECT_EQ(rig.said.size(), 2u);

  rig.speaker.stop();
  EXPECT_FALSE(rig.speaker.speaking());
  EXPECT_EQ(rig.output.play_speech(50), std::vector<float>(50, 0.0f));
  // An empty text says nothing.
  rig.speaker.say(" ");
  EXPECT_FALSE(rig.speaker.speaking());
  EXPECT_EQ(rig.said.size(), 2u);
}

// --- the speech library -----------------------------------------------------------------------

TEST(SpeechVoice, TheSpeechLibrarySaysATextAcrossTheVoiceBand) {
  auto voice = open_speech_voice({.language = "en"});
  ASSERT_TRUE(voice) << voice.error();
  std::vector<float> samples;
  (*voice)->synthesise("Mail for the lighthouse.", samples);
  const double rate = (*voice)->sample_rate();
  // A short sentence: over a second of sound at a normal rate.
  EXPECT_GT(static_cast<double>(samples.size()) / rate, 1.0);
  const std::vector<bool> windows = test_support::voice_windows(samples, rate);
  EXPECT_GT(std::count(windows.begin(), windows.end(), true),
            static_cast<long>(windows.size() / 2));
  EXPECT_LE(*std::max_element(samples.begin(), samples.end()), 1.0f);
  // A language the library knows in another case is found all the same.
  voice->reset();
  EXPECT_TRUE(open_speech_voice({.language = "EN-gb"}));
}

TEST(SpeechVoice, SaysWhyItIsUnavailable) {
  const auto missing = open_speech_voice({.language = "en", .library = "libnothing-here.so.7"});
  ASSERT_FALSE(missing);
  EXPECT_NE(missing.error().find("libnothing-here.so.7"), std::string::npos) << missing.error();
  const auto other = open_speech_voice({.language = "en", .library = "libm.so.6"});
  ASSERT_FALSE(other);
  EXPECT_EQ(other.error().rfind("libm.so.6 is not the speech library", 0), 0u) << other.error();
  const auto unknown = open_speech_voice({.language = "qq-nowhere"});
  ASSERT_FALSE(unknown);
  EXPECT_EQ(unknown.error(), "no voice for language qq-nowhere");
  // The library is usable again after a failed open.
  EXPECT_TRUE(open_speech_voice({.language = "en"}));
}

// A tone, however it glides, is not speech.
TEST(VoiceBand, ToneIsNotSpeech) {
  std::vector<float> tone(8192);
  float phase = 0;
  float frequency = 400;
  for (float& sample : tone) {
    sample = 0.12f * std::sin(phase);
    phase += 2 * 3.14159265f * frequency / 44100;
    frequency += 600.0f / 44100;
  }
  const std::vector<bool> windows = test_support::voice_windows(tone, 44100);
  EXPECT_EQ(std::count(windows.begin(), windows.end(), true), 0);
}

}  // namespace
}  // namespace quillon
