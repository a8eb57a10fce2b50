// The checker's state search on stories of 10^3 to 10^6 events, a state per event: a
// multilinear chain (one aspect moved through every value), a Petri net whose N transitions are
// all enabled at the start and each takes the one token, and a Petri net of two long routes
// that part at the start (a breadth level holds a state of each). A step costs what it changes,
// so the time per state stays flat and the whole search grows linearly.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <string>

#include "story/multilinear/multilinear_story.hpp"
#include "story/petri/petri_story.hpp"
#include "story/state_search.hpp"

namespace quillon {
namespace {

// One block of one line for each of `events` events, built of views into constant data.
const EventDialogs& dialogs_of(std::int64_t events) {
  static const DialogLine kLine{.text = "A line.", .changes = {}};
  static std::map<std::int64_t, EventDialogs> made;
  EventDialogs& dialogs = made[events];
  if (dialogs.empty()) {
    for (std::int64_t event = 0; event < events; ++event) {
      DialogScript script;
      script.blocks.push_back(
          DialogBlock{.name = "Ann", .lines = {&kLine, 1}, .trailing_changes = {}});
      dialogs.emplace_hint(dialogs.end(), static_cast<EventId>(event), std::move(script));
    }
  }
  return dialogs;
}

// Event k moves the aspect from value k to value k + 1.
MultilinearStory chain(std::int64_t events) {
  auto description = std::make_shared<MultilinearDescription>();
  AspectTable& aspects = description->aspects();
  const AspectIndex step = aspects.add("step", "v0");
  for (std::int64_t k = 1; k <= events; ++k) aspects.add_value(step, "v" + std::to_string(k));
  for (std::int64_t k = 0; k < events; ++k) {
    const EventId event = description->add_event({"e" + std::to_string(k)}, 1);
    const auto from = static_cast<ChangeValue>(k);
    if (!description->add_group(event,
                                ChangeGroup{{static_cast<std::uint32_t>(step), from, from + 1}}))
      std::abort();
  }
  return MultilinearStory(std::move(description));
}

// Place 0 holds the token; transition t moves it to place t + 1.
PetriNetStory fan(std::int64_t transitions) {
  std::vector<Transition> arcs;
  for (std::int64_t t = 0; t < transitions; ++t) {
    arcs.push_back({.outputs = {static_cast<PlaceIndex>(t + 1)}, .inputs = {0}});
  }
  std::vector<std::uint64_t> initial(static_cast<std::size_t>(transitions) + 1, 0);
  initial[0] = 1;
  auto net = PetriNet::build(std::move(initial), std::move(arcs));
  if (!net) std::abort();
  return PetriNetStory(std::make_shared<const PetriNet>(std::move(*net)));
}

// Place 0 holds the token; transitions 0 and 1 move it onto one of two routes, and each later
// transition moves it one place on along its route, so a breadth level holds a state of each.
PetriNetStory two_routes(std::int64_t transitions) {
  std::vector<Transition> arcs;
  for (std::int64_t t = 0; t < transitions; ++t) {
    const auto from = static_cast<PlaceIndex>(t < 2 ? 0 : t - 1);
    arcs.push_back({.outputs = {static_cast<PlaceIndex>(t + 1)}, .inputs = {from}});
  }
  std::vector<std::uint64_t> initial(static_cast<std::size_t>(transitions) + 1, 0);
  initial[0] = 1;
  auto net = PetriNet::build(std::move(initial), std::move(arcs));
  if (!net) std::abort();
  return PetriNetStory(std::make_shared<const PetriNet>(std::move(*net)));
}

template <typename E>
void search(benchmark::State& state, const E& story) {
  const EventDialogs& dialogs = dialogs_of(state.range(0));
  std::size_t states = 0;
  for (auto _ : state) {
    const SearchResult result =
        search_states(story, dialogs,
                      {.max_states = static_cast<std::size_t>(state.range(0)) + 1, .progress = {}});
    if (!result.complete) std::abort();
    states = result.state_count();
    benchmark::DoNotOptimize(result.endings.data());
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(states) * state.iterations());
  state.counters["states"] = static_cast<double>(states);
}

void CheckMultilinearChain(benchmark::State& state) {
  search(state, chain(state.range(0)));
}
BENCHMARK(CheckMultilinearChain)
    ->Arg(1'000)
    ->Arg(10'000)
    ->Arg(100'000)
    ->Arg(1'000'000)
    ->Unit(benchmark::kMillisecond);

void CheckPetriFan(benchmark::State& state) {
  search(state, fan(state.range(0)));
}
BENCHMARK(CheckPetriFan)
    ->Arg(1'000)
    ->Arg(10'000)
    ->Arg(100'000)
    ->Arg(1'000'000)
    ->Unit(benchmark::kMillisecond);

void CheckPetriTwoRoutes(benchmark::State& state) {
  search(state, two_routes(state.range(0)));
}
BENCHMARK(CheckPetriTwoRoutes)
    ->Arg(1'000)
    ->Arg(10'000)
    ->Arg(100'000)
    ->Arg(1'000'000)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quillon
