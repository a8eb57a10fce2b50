#include "story/petri/petri_net.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <vector>

#include "story/petri/net_marking.hpp"

namespace quillon {
namespace {

using Lists = std::vector<TransitionIndex>;

PetriNet make_net(std::vector<std::uint64_t> initial, std::vector<Transition> transitions) {
  auto net = PetriNet::build(std::move(initial), std::move(transitions));
  EXPECT_TRUE(net.has_value());
  return std::move(*net);
}

TEST(PetriNet, ProducersAndConsumersDescendOnePerOccurrence) {
  // Transition 0: out {1}, in {0, 0}; 1: out {1, 0}, in {1}; 2: out {1}, in {0}.
  const PetriNet net = make_net({1, 0}, {{.outputs = {1}, .inputs = {0, 0}},
                                         {.outputs = {1, 0}, .inputs = {1}},
                                         {.outputs = {1}, .inputs = {0}}});
  EXPECT_EQ(net.places()[0].consumers, (Lists{2, 0, 0}));
  EXPECT_EQ(net.places()[0].producers, (Lists{1}));
  EXPECT_EQ(net.places()[1].consumers, (Lists{1}));
  EXPECT_EQ(net.places()[1].producers, (Lists{2, 1, 0}));
  EXPECT_FALSE(PetriNet::build({1}, {{.outputs = {1}, .inputs = {}}}).has_value());
  EXPECT_FALSE(PetriNet::build({}, {{.outputs = {}, .inputs = {0}}}).has_value());
}

// The order example: 0, 1 and 2 enabled at the start are listed 2, 1, 0. Firing 2 keeps 2,
// disables 1 and enables 3: 2, 0, 3. When firing 2 also disables 2: 0, 3.
TEST(NetState, EnabledListKeepsOrderAndAppendsNewMembers) {
  // One call of transition 1 leaves place q (empty at first) at -1; place r is empty.
  // 0: no inputs. 1: in {q}. 2: out {q, r}. 3: in {r}.
  const PetriNet keeps = make_net({0, 0}, {{.outputs = {}, .inputs = {}},
                                           {.outputs = {}, .inputs = {0}},
                                           {.outputs = {0, 1}, .inputs = {}},
                                           {.outputs = {}, .inputs = {1}}});
  // The same, with 2 also taking the only token of a place s (index 2).
  const PetriNet disables = make_net({0, 0, 1}, {{.outputs = {}, .inputs = {}},
                                                 {.outputs = {}, .inputs = {0}},
                                                 {.outputs = {0, 1}, .inputs = {2}},
                                                 {.outputs = {}, .inputs = {1}}});
  struct Case {
    const PetriNet* net;
    Lists after;
  };
  for (const Case& c : {Case{&keeps, {2, 0, 3}}, Case{&disables, {0, 3}}}) {
    const std::vector<std::uint64_t> calls = {0, 1};
    NetState state = *NetState::from_calls(*c.net, calls);
    ASSERT_EQ(state.enabled().to_vector(), (Lists{2, 1, 0}));
    state.fire(*c.net, 2);
    EXPECT_EQ(state.enabled().to_vector(), c.after);
  }
}

// Only transitions next to a place that gained its first token or lost its last are looked
// at, but those that become enabled are appended in the order of the walk over every place of
// the step: 0 takes c's token and puts one on a (which has one already) and on b (empty).
// Transition 1 needs a and b, 2 only b; the walk meets 1 through a (unchanged) before it meets
// 2 through b, so 1 comes first although b lists 2 before 1.
TEST(NetState, AppendsInTheOrderOfTheWholeWalkThroughPlacesThatKeptTheirTokens) {
  // Places a = 0, b = 1, c = 2.
  const PetriNet net = make_net({1, 0, 1}, {{.outputs = {0, 1}, .inputs = {2}},
                                            {.outputs = {}, .inputs = {0, 1}},
                                            {.outputs = {}, .inputs = {1}}});
  NetState state = NetState::fresh(net);
  EXPECT_EQ(state.enabled().to_vector(), (Lists{0}));
  state.fire(net, 0);
  EXPECT_EQ(state.enabled().to_vector(), (Lists{1, 2}));
  // Unfiring empties b again and gives c its token back; a keeps one.
  state.unfire(net, 0);
  EXPECT_EQ(state.enabled().to_vector(), (Lists{0}));
  EXPECT_EQ(state.tokens(net, 0), 1u);
}

TEST(NetState, ReversibleListFollowsTheSameRules) {
  // 0: p0 -> p1, 1: p1 -> p2, 2: no outputs (always reversible).
  const PetriNet net = make_net({1, 0, 0}, {{.outputs = {1}, .inputs = {0}},
                                            {.outputs = {2}, .inputs = {1}},
                                            {.outputs = {}, .inputs = {}}});
  NetState state = NetState::fresh(net);
  EXPECT_EQ(state.reversible().to_vector(), (Lists{2}));
  EXPECT_EQ(state.enabled().to_vector(), (Lists{2, 0}));
  state.fire(net, 0);
  EXPECT_EQ(state.reversible().to_vector(), (Lists{2, 0}));
  EXPECT_EQ(state.enabled().to_vector(), (Lists{2, 1}));
  state.fire(net, 1);
  // 0's output emptied: gone; 1 appended (t itself first), and 1 re-tested as a producer.
  EXPECT_EQ(state.reversible().to_vector(), (Lists{2, 1}));
  EXPECT_EQ(state.enabled().to_vector(), (Lists{2}));
  state.unfire(net, 1);
  EXPECT_EQ(state.reversible().to_vector(), (Lists{2, 0}));
  EXPECT_EQ(state.enabled().to_vector(), (Lists{2, 1}));
}

TEST(NetState, EdgeCasesOfTheTests) {
  // 0: no inputs, no outputs. 1: loop on p0. 2: takes p1 twice (one token).
  const PetriNet net = make_net({1, 1}, {{.outputs = {}, .inputs = {}},
                                         {.outputs = {0}, .inputs = {0}},
                                         {.outputs = {}, .inputs = {1, 1}}});
  NetState state = NetState::fresh(net);
  EXPECT_EQ(state.enabled().to_vector(), (Lists{2, 1, 0}));
  // Never fired, yet reversible: 0 and 2 have no outputs; 1's output holds a token.
  EXPECT_EQ(state.reversible().to_vector(), (Lists{2, 1, 0}));

  state.fire(net, 1);
  EXPECT_EQ(state.tokens(net, 0), 1u);
  EXPECT_EQ(state.calls(), (std::vector<std::uint64_t>{0, 1, 0}));
  EXPECT_TRUE(state.is_enabled(net, 1));

  state.fire(net, 2);
  EXPECT_EQ(state.tokens(net, 1), UINT64_MAX);  // -1 tokens: not 0, still enabled
  EXPECT_TRUE(state.is_enabled(net, 2));
  EXPECT_EQ(state.enabled().size(), 3u);
  state.unfire(net, 2);
  state.unfire(net, 1);
  EXPECT_EQ(state.tokens(net, 1), 1u);
  EXPECT_EQ(state.calls(), (std::vector<std::uint64_t>{0, 0, 0}));
}

TEST(NetState, FromCallCounts) {
  // 0: p0 (one token) -> p1.
  const PetriNet net = make_net({1, 0}, {{.outputs = {1}, .inputs = {0}}});
  const std::vector<std::uint64_t> one = {1};
  const NetState state = *NetState::from_calls(net, one);
  EXPECT_EQ(state.tokens(net, 0), 0u);
  EXPECT_EQ(state.tokens(net, 1), 1u);
  EXPECT_EQ(state.calls(), (std::vector<std::uint64_t>{1}));
  EXPECT_EQ(state.enabled().size(), 0u);
  EXPECT_EQ(state.reversible().to_vector(), (Lists{0}));

  const NetState empty = *NetState::from_calls(net, {});
  const NetState fresh = NetState::fresh(net);
  EXPECT_EQ(empty.delta(), fresh.delta());
  EXPECT_EQ(empty.calls(), fresh.calls());
  EXPECT_EQ(empty.enabled(), fresh.enabled());
  EXPECT_EQ(empty.reversible(), fresh.reversible());
  EXPECT_EQ(fresh.enabled().to_vector(), (Lists{0}));

  const std::vector<std::uint64_t> too_many = {0, 0};
  EXPECT_FALSE(NetState::from_calls(net, too_many).has_value());

  // Wrapping arithmetic: two calls from one token leave -1, which counts as a token.
  const std::vector<std::uint64_t> two = {2};
  const NetState over = *NetState::from_calls(net, two);
  EXPECT_EQ(over.tokens(net, 0), UINT64_MAX);
  EXPECT_EQ(over.enabled().to_vector(), (Lists{0}));
}

// ---------------------------------------------------------------------------------------------
// A literal model of the list rules: collect E and R without duplicates, then apply the
// vector operations one by one. The real lists must match it member for member, in order.

struct ReferenceState {
  std::vector<std::uint64_t> tokens;
  std::vector<std::uint64_t> calls;
  Lists enabled, reversible;
};

bool marked(const ReferenceState& s, const std::vector<PlaceIndex>& places) {
  return std::all_of(places.begin(), places.end(), [&](PlaceIndex p) { return s.tokens[p] != 0; });
}

void set_member(Lists& list, TransitionIndex t, bool member) {
  auto at = std::find(list.begin(), list.end(), t);
  if (member && at == list.end()) list.push_back(t);
  if (!member && at != list.end()) list.erase(at);
}

void reference_step(const PetriNet& net, ReferenceState& s, TransitionIndex t, std::uint64_t a) {
  const Transition& tr = net.transitions()[t];
  s.calls[t] += a;
  for (PlaceIndex p : tr.inputs) s.tokens[p] -= a;
  for (PlaceIndex p : tr.outputs) s.tokens[p] += a;
  set_member(s.reversible, t, marked(s, tr.outputs));
  Lists e, r;
  const auto collect = [&](PlaceIndex p) {
    for (TransitionIndex u : net.places()[p].consumers) {
      if (std::find(e.begin(), e.end(), u) == e.end()) e.push_back(u);
    }
    for (TransitionIndex u : net.places()[p].producers) {
      if (std::find(r.begin(), r.end(), u) == r.end()) r.push_back(u);
    }
  };
  for (PlaceIndex p : tr.inputs) collect(p);
  for (PlaceIndex p : tr.outputs) collect(p);
  for (TransitionIndex u : e) set_member(s.enabled, u, marked(s, net.transitions()[u].inputs));
  for (TransitionIndex u : r) set_member(s.reversible, u, marked(s, net.transitions()[u].outputs));
}

struct RandomNets {
  int rounds;
  std::size_t max_places, max_transitions, max_list;
};

// Random walks of firing and unfiring in random nets, checked against the reference model.
void random_walks(const RandomNets& nets) {
  std::mt19937 random(20240611);
  for (int round = 0; round < nets.rounds; ++round) {
    const std::size_t place_count = 1 + random() % nets.max_places;
    const std::size_t transition_count = 1 + random() % nets.max_transitions;
    std::vector<std::uint64_t> initial(place_count);
    for (auto& tokens : initial) tokens = random() % 3;
    std::vector<Transition> transitions(transition_count);
    const auto some_places = [&] {
      std::vector<PlaceIndex> list(random() % (nets.max_list + 1));
      for (auto& p : list) p = static_cast<PlaceIndex>(random() % place_count);
      return list;
    };
    for (auto& t : transitions) t = {.outputs = some_places(), .inputs = some_places()};
    const auto shared = std::make_shared<const PetriNet>(make_net(initial, transitions));
    const PetriNet& net = *shared;

    NetState state = NetState::fresh(net);
    // The checker's marking walks along: the same tokens, the same members, one key per
    // marking.
    NetMarking marking(shared, state);
    std::map<std::vector<std::uint64_t>, std::uint64_t> keys;  // by delta
    std::set<std::uint64_t> used_keys;
    ReferenceState ref{initial, std::vector<std::uint64_t>(transition_count, 0), {}, {}};
    for (std::size_t i = transition_count; i-- > 0;) {
      const auto t = static_cast<TransitionIndex>(i);
      if (marked(ref, transitions[i].inputs)) ref.enabled.push_back(t);
      if (marked(ref, transitions[i].outputs)) ref.reversible.push_back(t);
    }

    std::vector<TransitionIndex> fired;
    const auto check = [&] {
      ASSERT_EQ(state.enabled().to_vector(), ref.enabled);
      ASSERT_EQ(state.reversible().to_vector(), ref.reversible);
      ASSERT_EQ(state.calls(), ref.calls);
      for (PlaceIndex p = 0; p < place_count; ++p) ASSERT_EQ(state.tokens(net, p), ref.tokens[p]);
      // Exactly the transitions that pass the tests, each once.
      const Lists enabled = state.enabled().to_vector();
      ASSERT_EQ(std::set<TransitionIndex>(enabled.begin(), enabled.end()).size(), enabled.size());
      for (TransitionIndex t = 0; t < transition_count; ++t) {
        ASSERT_EQ(state.enabled().contains(t), marked(ref, transitions[t].inputs));
        ASSERT_EQ(state.reversible().contains(t), marked(ref, transitions[t].outputs));
      }
      ASSERT_EQ(marking.delta(), state.delta());
      Lists descending = enabled;
      std::ranges::sort(descending, std::greater<>());
      const std::vector<EventId> callable = marking.callable_events();
      ASSERT_EQ(Lists(callable.begin(), callable.end()), descending);
      const auto [known, added] = keys.emplace(state.delta(), marking.state_key());
      ASSERT_EQ(known->second, marking.state_key());
      if (added) {
        ASSERT_TRUE(used_keys.insert(marking.state_key()).second);
      }
    };
    check();
    for (int move = 0; move < 30; ++move) {
      const Lists enabled = state.enabled().to_vector();
      if (!fired.empty() && (enabled.empty() || random() % 3 == 0)) {
        const TransitionIndex t = fired.back();
        fired.pop_back();
        state.unfire(net, t);
        marking.revert_event(t);
        reference_step(net, ref, t, UINT64_MAX);
      } else if (!enabled.empty()) {
        const TransitionIndex t = enabled[random() % enabled.size()];
        fired.push_back(t);
        state.fire(net, t);
        marking.call_event(t);
        reference_step(net, ref, t, 1);
      }
      check();
      if (::testing::Test::HasFatalFailure()) return;
    }
    // Rebuilding from the call counts gives the same members (in descending order).
    const NetState rebuilt = *NetState::from_calls(net, state.calls());
    EXPECT_EQ(rebuilt.delta(), state.delta());
    EXPECT_EQ(NetMarking(shared, rebuilt).state_key(), marking.state_key());
    for (TransitionIndex t = 0; t < transition_count; ++t) {
      EXPECT_EQ(rebuilt.enabled().contains(t), state.enabled().contains(t));
      EXPECT_EQ(rebuilt.reversible().contains(t), state.reversible().contains(t));
    }
    while (!fired.empty()) {
      state.unfire(net, fired.back());
      fired.pop_back();
    }
    for (PlaceIndex p = 0; p < place_count; ++p) EXPECT_EQ(state.tokens(net, p), initial[p]);
    EXPECT_EQ(state.calls(), std::vector<std::uint64_t>(transition_count, 0));
  }
}

TEST(NetState, RandomFiringMatchesTheListRulesAndUnfiringRestores) {
  random_walks({.rounds = 200, .max_places = 5, .max_transitions = 8, .max_list = 3});
}

// Long arc lists on few places: every step meets many neighbours, and each many times.
TEST(NetState, RandomFiringInCrowdedNetsMatchesTheListRules) {
  random_walks({.rounds = 40, .max_places = 3, .max_transitions = 60, .max_list = 40});
}

// A place listed thousands of times among one transition's arcs (and that transition as often
// among the place's consumers and producers) fires and unfires at the cost of its arcs, not of
// their cube.
TEST(NetState, ATransitionListingOnePlaceThousandsOfTimesFiresAndUnfires) {
  constexpr std::size_t kArcs = 5000;
  const std::vector<PlaceIndex> many(kArcs, 0);
  const PetriNet net = make_net({1, 0}, {{.outputs = many, .inputs = many},
                                         {.outputs = {1}, .inputs = {0}},
                                         {.outputs = {}, .inputs = many}});
  NetState state = NetState::fresh(net);
  EXPECT_EQ(state.enabled().to_vector(), (Lists{2, 1, 0}));
  state.fire(net, 2);  // takes 5000 tokens from the one there is
  EXPECT_EQ(state.tokens(net, 0), std::uint64_t{1} - kArcs);
  EXPECT_EQ(state.enabled().to_vector(), (Lists{2, 1, 0}));  // still "not 0"
  state.fire(net, 0);
  EXPECT_EQ(state.tokens(net, 0), std::uint64_t{1} - kArcs);
  EXPECT_EQ(state.calls(), (std::vector<std::uint64_t>{1, 0, 1}));
  state.unfire(net, 0);
  state.unfire(net, 2);
  EXPECT_EQ(state.tokens(net, 0), 1u);
  EXPECT_EQ(state.enabled().to_vector(), (Lists{2, 1, 0}));
  EXPECT_EQ(state.reversible().to_vector(), (Lists{2, 0}));
}

// One token that any of many transitions can take: the marking lists them all, and after one
// has fired, none, whatever waits on the emptied place.
TEST(NetMarking, ListsWhatTheMarkedPlacesEnable) {
  constexpr TransitionIndex kFan = 1000;
  std::vector<Transition> transitions;
  for (PlaceIndex t = 0; t < kFan; ++t) transitions.push_back({.outputs = {t + 1}, .inputs = {0}});
  transitions.push_back({.outputs = {0}, .inputs = {}});           // a source, always enabled
  transitions.push_back({.outputs = {}, .inputs = {kFan, kFan}});  // waits on the last output
  std::vector<std::uint64_t> initial(kFan + 1, 0);
  initial[0] = 1;
  const auto net = std::make_shared<const PetriNet>(make_net(initial, transitions));
  NetMarking marking(net, NetState::fresh(*net));
  Lists all;
  for (TransitionIndex t = kFan + 1; t-- > 0;) all.push_back(t);
  const auto listed = [&] {
    const std::vector<EventId> events = marking.callable_events();
    return Lists(events.begin(), events.end());
  };
  EXPECT_EQ(listed(), all);
  const std::uint64_t fresh = marking.state_key();
  EXPECT_EQ(fresh, 0u);
  marking.call_event(kFan - 1);
  EXPECT_EQ(listed(), (Lists{kFan + 1, kFan}));
  marking.call_event(kFan + 1);  // takes the token twice: -1 counts as marked
  EXPECT_EQ(marking.delta()[kFan], UINT64_MAX);
  EXPECT_EQ(listed(), (Lists{kFan + 1, kFan}));
  marking.revert_event(kFan + 1);
  marking.revert_event(kFan - 1);
  EXPECT_EQ(listed(), all);
  EXPECT_EQ(marking.state_key(), fresh);
}

}  // namespace
}  // namespace quillon
