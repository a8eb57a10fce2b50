// Firing and unfiring in Petri nets of 10^3 and 10^6 transitions: a step touches only the
// transition, its places and the neighbours of a place that gained its first token or lost its
// last, so both sizes cost the same per step, and a place that feeds every transition costs
// nothing for them while it keeps tokens.
#include "story/petri/petri_net.hpp"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <optional>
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

// The fan of a generated story: place 0 feeds every transition, and transition i puts a token
// on place i + 1. With tokens enough for all of them, firing one leaves place 0 marked and
// changes no other transition's enabling, so a step should cost about what it costs in the
// same net without place 0 (the transitions then have no inputs); with one token, firing one
// disables all the others and unfiring enables them again, a change per transition.
PetriNet fan(std::size_t size, std::optional<std::uint64_t> shared_tokens) {
  std::vector<Transition> transitions(size);
  std::vector<std::uint64_t> initial(size + 1, 0);
  for (std::size_t i = 0; i < size; ++i) {
    transitions[i].outputs = {static_cast<PlaceIndex>(i + 1)};
    if (shared_tokens) transitions[i].inputs = {0};
  }
  initial[0] = shared_tokens.value_or(0);
  return *PetriNet::build(std::move(initial), std::move(transitions));
}

void fire_and_unfire_fan(benchmark::State& bench, std::optional<std::uint64_t> shared_tokens) {
  const auto size = static_cast<std::size_t>(bench.range(0));
  const PetriNet net = fan(size, shared_tokens);
  NetState state = NetState::fresh(net);
  const auto t = static_cast<TransitionIndex>(size / 2);
  for (auto _ : bench) {
    state.fire(net, t);
    state.unfire(net, t);
    benchmark::DoNotOptimize(state.calls().data());
  }
  bench.SetItemsProcessed(2 * bench.iterations());
}
void fan_shared_place(benchmark::State& bench) {
  fire_and_unfire_fan(bench, UINT32_MAX);
}
void fan_without_shared_place(benchmark::State& bench) {
  fire_and_unfire_fan(bench, std::nullopt);
}
void fan_shared_place_emptied(benchmark::State& bench) {
  fire_and_unfire_fan(bench, 1);
}
BENCHMARK(fan_shared_place)->Arg(100'000)->Arg(1'000'000);
BENCHMARK(fan_without_shared_place)->Arg(100'000)->Arg(1'000'000);
BENCHMARK(fan_shared_place_emptied)->Arg(100'000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace quillon
