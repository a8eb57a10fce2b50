// Multilinear stories: a call followed by a revert must cost the same in stories of 10^3 and
// 10^6 events (only events sharing an aspect are re-tested), and description files must parse
// at a rate that does not fall with their size.
#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <string>

#include "story/multilinear/description_file.hpp"
#include "story/multilinear/multilinear_story.hpp"

namespace quillon {
namespace {

// Events in pairs on one aspect each: "step" moves it forward, "back" toggles it with a
// condition on the next pair's aspect, so every event has a few related events.
std::string generated_description(std::int64_t events) {
  std::string text;
  for (std::int64_t i = 0; i < events / 2; ++i) {
    const std::string aspect = "aspect " + std::to_string(i);
    const std::string next = "aspect " + std::to_string(i + 1);
    text +=
        "# Step " + std::to_string(i) + "\n" + aspect + ": > one\n\n" + aspect + ": one > two\n";
    text +=
        "# Back " + std::to_string(i) + "\n" + aspect + ": two > one; one > two & " + next + ":\n";
  }
  return text;
}

const MultilinearStory& story_of(std::int64_t events) {
  static std::map<std::int64_t, std::unique_ptr<MultilinearStory>> stories;
  auto& story = stories[events];
  if (!story) {
    auto description = std::make_shared<MultilinearDescription>();
    const auto parsed =
        parse_description(generated_description(events), "bench.mld", {}, *description);
    if (!parsed) std::abort();
    story = std::make_unique<MultilinearStory>(std::move(description));
  }
  return *story;
}

void CallAndRevert(benchmark::State& state) {
  MultilinearStory story = story_of(state.range(0));
  // An event in the middle, so neither end of the bit sets is favoured.
  const EventId event = story.callable_events().at(story.callable_events().size() / 2);
  for (auto _ : state) {
    story.call_event(event);
    story.revert_event(event);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(CallAndRevert)->Arg(1'000)->Arg(1'000'000);

void ParseDescription(benchmark::State& state) {
  const std::string text = generated_description(state.range(0));
  for (auto _ : state) {
    auto description = std::make_unique<MultilinearDescription>();
    const auto parsed = parse_description(text, "bench.mld", {}, *description);
    benchmark::DoNotOptimize(parsed);
    // The program never frees a loaded story, so freeing is not part of the price of loading.
    state.PauseTiming();
    description.reset();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(ParseDescription)
    ->Arg(1'000)
    ->Arg(10'000)
    ->Arg(100'000)
    ->Arg(1'000'000)
    ->Unit(benchmark::kMillisecond);

// One event over n aspects (a line "a0: > on & a1: > on & ..."): parsing its line and calling
// and reverting it cost in proportion to n, so the time per aspect stays flat from 10^2 to 10^4.
std::string wide_description(std::int64_t aspects) {
  std::string text = "# Wide\n";
  for (std::int64_t a = 0; a < aspects; ++a) {
    if (a > 0) text += " & ";
    text += "a" + std::to_string(a) + ": > on";
  }
  return text + "\n";
}

void ParseWideEvent(benchmark::State& state) {
  const std::string text = wide_description(state.range(0));
  for (auto _ : state) {
    MultilinearDescription description;
    const auto parsed = parse_description(text, "bench.mld", {}, description);
    benchmark::DoNotOptimize(parsed);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(ParseWideEvent)->Arg(100)->Arg(10'000);

void CallAndRevertWideEvent(benchmark::State& state) {
  auto description = std::make_shared<MultilinearDescription>();
  if (!parse_description(wide_description(state.range(0)), "bench.mld", {}, *description)) {
    std::abort();
  }
  MultilinearStory story(std::move(description));
  for (auto _ : state) {
    story.call_event(0);
    story.revert_event(0);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(CallAndRevertWideEvent)->Arg(100)->Arg(10'000);

}  // namespace
}  // namespace quillon
