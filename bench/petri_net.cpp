// Firing and unfiring in Petri nets of 10^3 and 10^6 transitions: a step touches only the
// transition, its places and their neighbours, so both sizes cost the same per step.
#include "story/petri/petri_net.hpp"

#include <benchmark/benchmark.h>

#include <vector>

namespace quillon {
namespace {

// A ring: place i holds one token, transition i moves a token from place i to place i + 1.
// Every transition is enabled and reversible, so both lists are as long as the net.
PetriNet ring(std::size_t size) {
  std::vector<Transition> transitions(size);
  for (std::size_t i = 0; i < size; ++i) {
    transitions[i] = {.outputs = {static_cast<PlaceIndex>((i + 1) % size)},
                      .inputs = {static_cast<PlaceIndex>(i)}};
  }
  return *PetriNet::build(std::vector<std::uint64_t>(size, 1), std::move(transitions));
}

void fire_and_unfire(benchmark::State& bench) {
  const auto size = static_cast<std::size_t>(bench.range(0));
  const PetriNet net = ring(size);
  NetState state = NetState::fresh(net);
  const auto t = static_cast<TransitionIndex>(size / 2);
  for (auto _ : bench) {
    state.fire(net, t);
    state.unfire(net, t);
    benchmark::DoNotOptimize(state.calls().data());
  }
  bench.SetItemsProcessed(2 * bench.iterations());
}
BENCHMARK(fire_and_unfire)->Arg(1'000)->Arg(1'000'000);

// A walk around part of the ring and back, as a reader going forward and then back would.
void walk_forward_and_back(benchmark::State& bench) {
  const auto size = static_cast<std::size_t>(bench.range(0));
  const PetriNet net = ring(size);
  NetState state = NetState::fresh(net);
  constexpr TransitionIndex kSteps = 64;
  for (auto _ : bench) {
    for (TransitionIndex t = 0; t < kSteps; ++t) state.fire(net, t);
    for (TransitionIndex t = kSteps; t-- > 0;) state.unfire(net, t);
    benchmark::DoNotOptimize(state.calls().data());
  }
  bench.SetItemsProcessed(2 * kSteps * bench.iterations());
}
BENCHMARK(walk_forward_and_back)->Arg(1'000)->Arg(1'000'000);

// A transition whose inputs and outputs list one place n times, beside n transitions that
// each take from that place once: a step costs in proportion to the arcs it touches, so the
// time per arc stays flat from 10 to 10^4.
void fire_and_unfire_repeated_arcs(benchmark::State& bench) {
  const auto arcs = static_cast<std::size_t>(bench.range(0));
  const std::vector<PlaceIndex> many(arcs, 0);
  std::vector<Transition> transitions(arcs + 1, {.outputs = {}, .inputs = {0}});
  transitions[0] = {.outputs = many, .inputs = many};
  const PetriNet net = *PetriNet::build({1}, std::move(transitions));
  NetState state = NetState::fresh(net);
  for (auto _ : bench) {
    state.fire(net, 0);
    state.unfire(net, 0);
    benchmark::DoNotOptimize(state.calls().data());
  }
  bench.SetItemsProcessed(2 * static_cast<std::int64_t>(arcs) * bench.iterations());
}
BENCHMARK(fire_and_unfire_repeated_arcs)->Arg(10)->Arg(10'000);

}  // namespace
}  // namespace quillon
