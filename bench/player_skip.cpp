// Skipping through a long chain: a Petri net whose N transitions follow each other, one dialog
// each, skipped from the first dialog to the ending with Control+Right. Measured from the key to
// the ending, the updates it took included; `updates` tells over how many frames the skip ran,
// `longest_update_us` the longest single call (the key's or one update's) in microseconds.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>

#include "story_frame.hpp"

namespace quillon {
namespace {

std::string le32(std::uint32_t value) {
  std::string bytes;
  for (int i = 0; i < 4; ++i) bytes += static_cast<char>((value >> (8 * i)) & 0xff);
  return bytes;
}

// Places 0..N, one token in place 0; transition i takes place i to place i + 1.
std::vector<std::pair<std::string, std::string>> chain_files(std::uint32_t transitions) {
  std::string net = le32(transitions + 1) + le32(1);
  for (std::uint32_t p = 0; p < transitions; ++p) net += le32(0);
  net += le32(transitions);
  std::string names, dialogs;
  for (std::uint32_t t = 0; t < transitions; ++t) {
    net += le32(1) + le32(t + 1) + le32(1) + le32(t);
    names += "step" + std::to_string(t) + "\n";
    dialogs += "# step" + std::to_string(t) + "\nAnn: Step " + std::to_string(t) + ".\n\n";
  }
  return {{"tale.qlx", "# Path\nnet tale.net\nnames tale.names\n"},
          {"tale.net", net},
          {"tale.names", names},
          {"tale.pk", dialogs}};
}

void BM_SkipThroughChain(benchmark::State& state) {
  bench::StoryFrame<PetriNetStory> story(chain_files(static_cast<std::uint32_t>(state.range(0))));
  if (std::string error = story.start(); !error.empty()) {
    state.SkipWithError(error.c_str());
    return;
  }
  using Clock = std::chrono::steady_clock;
  std::int64_t updates = 0;
  double longest = 0;
  for (auto _ : state) {
    state.PauseTiming();
    story.reset();
    story.key(Key::right);  // New: the first dialog
    state.ResumeTiming();
    auto begin = Clock::now();
    story.key(Key::right, /*control=*/true);
    auto end = Clock::now();
    longest = std::max(longest, std::chrono::duration<double, std::micro>(end - begin).count());
    updates = 0;
    // A bound, so that a skip that never ends shows as a failure instead of a hang.
    while (!std::holds_alternative<screen::Ending>(story.player().screen()) &&
           updates < 1'000'000) {
      begin = Clock::now();
      story.ticks(1);
      end = Clock::now();
      longest = std::max(longest, std::chrono::duration<double, std::micro>(end - begin).count());
      ++updates;
    }
    if (!std::holds_alternative<screen::Ending>(story.player().screen())) {
      state.SkipWithError("the skip did not reach the ending");
      return;
    }
  }
  state.counters["updates"] = static_cast<double>(updates);
  state.counters["longest_update_us"] = longest;
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SkipThroughChain)->Arg(1000)->Arg(20000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quillon
