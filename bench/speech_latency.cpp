// How long after a key self-voicing starts to speak: Speaker::say() makes the first piece of
// the utterance (the speaker's name, or the first sentence) before it returns, and the output
// plays it from its next buffer (512 samples, about 12 ms, at most). Beside it, what making a
// whole block in one go would cost, which the pieces spread over the following frames.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "audio/speaker.hpp"
#include "audio/speech_voice.hpp"

namespace quillon {
namespace {

// A block as self-voicing says it: the name, then the lines.
constexpr const char* kBlock =
    "Mara Vell\nThe lamp has gone out again, and the pier is dark as far as the water. Nobody "
    "has come down the hill tonight, and the boat is late.\nOne of these letters has no stamp. "
    "Only my name, in a hand I do not know.";

// Takes whatever speech it is given at once, as a device that has room.
class OpenOutput final : public SoundOutput {
 public:
  void play(InterfaceSound) override {}
  void set_volume(float) override {}
  std::size_t queue_speech(std::span<const float> samples) override {
    handed += samples.size();
    return samples.size();
  }
  void cut_speech() override {}
  std::size_t speech_queued() const override { return 0; }
  std::size_t handed = 0;
};

void BM_SpeechFirstPieceOfABlock(benchmark::State& state) {
  auto voice = open_speech_voice({.language = "en"});
  if (!voice) {
    state.SkipWithError(voice.error().c_str());
    return;
  }
  OpenOutput output;
  Speaker speaker(std::move(*voice), output);
  for (auto _ : state) {
    output.handed = 0;
    speaker.say(kBlock);
    benchmark::DoNotOptimize(output.handed);
  }
  state.counters["first_piece_s"] = static_cast<double>(output.handed) / kSpeechOutputRate;
}
BENCHMARK(BM_SpeechFirstPieceOfABlock)->Unit(benchmark::kMillisecond);

void BM_SpeechFirstSentenceOfNarration(benchmark::State& state) {
  auto voice = open_speech_voice({.language = "en"});
  if (!voice) {
    state.SkipWithError(voice.error().c_str());
    return;
  }
  OpenOutput output;
  Speaker speaker(std::move(*voice), output);
  for (auto _ : state) {
    speaker.say(
        "The lamp has gone out again, and the pier is dark as far as the water. Nobody has "
        "come.");
    benchmark::DoNotOptimize(output.handed);
  }
}
BENCHMARK(BM_SpeechFirstSentenceOfNarration)->Unit(benchmark::kMillisecond);

void BM_SpeechWholeBlockAtOnce(benchmark::State& state) {
  auto voice = open_speech_voice({.language = "en"});
  if (!voice) {
    state.SkipWithError(voice.error().c_str());
    return;
  }
  std::vector<float> samples;
  for (auto _ : state) {
    samples.clear();
    (*voice)->synthesise(kBlock, samples);
    benchmark::DoNotOptimize(samples.data());
  }
  state.counters["block_s"] = static_cast<double>(samples.size()) / (*voice)->sample_rate();
}
BENCHMARK(BM_SpeechWholeBlockAtOnce)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quillon
