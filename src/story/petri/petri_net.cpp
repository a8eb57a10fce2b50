#include "story/petri/petri_net.hpp"

#include <algorithm>
#include <cassert>
#include <unordered_set>
#include <utility>

namespace quillon {

std::optional<PetriNet> PetriNet::build(std::vector<std::uint64_t> initial,
                                        std::vector<Transition> transitions) {
  PetriNet net;
  net.places_.resize(initial.size());
  for (std::size_t p = 0; p < initial.size(); ++p) net.places_[p].initial = initial[p];
  // Walking the transitions backwards and appending gives the descending order directly.
  for (std::size_t i = transitions.size(); i-- > 0;) {
    const auto t = static_cast<TransitionIndex>(i);
    for (PlaceIndex p : transitions[i].outputs) {
      if (p >= net.places_.size()) return std::nullopt;
      net.places_[p].producers.push_back(t);
    }
    for (PlaceIndex p : transitions[i].inputs) {
      if (p >= net.places_.size()) return std::nullopt;
      net.places_[p].consumers.push_back(t);
    }
  }
  net.transitions_ = std::move(transitions);
  return net;
}

// ---------------------------------------------------------------------------------------------

TransitionList::TransitionList(std::size_t transition_count)
    : prev_(transition_count, kNone),
      next_(transition_count, kNone),
      linked_(transition_count, false) {}

void TransitionList::insert(TransitionIndex t) {
  if (linked_[t]) return;
  linked_[t] = true;
  prev_[t] = tail_;
  next_[t] = kNone;
  if (tail_ == kNone) {
    head_ = t;
  } else {
    next_[tail_] = t;
  }
  tail_ = t;
  ++size_;
}

void TransitionList::push_front(TransitionIndex t) {
  assert(!linked_[t]);
  linked_[t] = true;
  prev_[t] = kNone;
  next_[t] = head_;
  if (head_ == kNone) {
    tail_ = t;
  } else {
    prev_[head_] = t;
  }
  head_ = t;
  ++size_;
}

void TransitionList::remove(TransitionIndex t) {
  if (!linked_[t]) return;
  linked_[t] = false;
  if (prev_[t] == kNone) {
    head_ = next_[t];
  } else {
    next_[prev_[t]] = next_[t];
  }
  if (next_[t] == kNone) {
    tail_ = prev_[t];
  } else {
    prev_[next_[t]] = prev_[t];
  }
  --size_;
}

std::vector<TransitionIndex> TransitionList::to_vector() const {
  std::vector<TransitionIndex> out;
  out.reserve(size_);
  for (TransitionIndex t = head_; t != kNone; t = next_[t]) out.push_back(t);
  return out;
}

// ---------------------------------------------------------------------------------------------

namespace {

// The distinct values added, in the order of their first addition. The lists of a story are
// short and are scanned; a long one gets a hash set, so adding stays constant time.
template <typename Index>
class FirstOccurrences {
 public:
  void add(Index value) {
    if (seen_.empty()) {
      if (std::find(list_.begin(), list_.end(), value) != list_.end()) return;
      list_.push_back(value);
      if (list_.size() > kScanned) seen_.insert(list_.begin(), list_.end());
    } else if (seen_.insert(value).second) {
      list_.push_back(value);
    }
  }
  const std::vector<Index>& list() const { return list_; }

 private:
  static constexpr std::size_t kScanned = 16;
  std::vector<Index> list_;
  std::unordered_set<Index> seen_;
};

bool all_marked(const PetriNet& net, const std::vector<std::uint64_t>& delta,
                const std::vector<PlaceIndex>& places) {
  for (PlaceIndex p : places) {
    if (net.places()[p].initial + delta[p] == 0) return false;
  }
  return true;
}

}  // namespace

NetState::NetState(const PetriNet& net)
    : delta_(net.place_count(), 0),
      calls_(net.transition_count(), 0),
      enabled_(net.transition_count()),
      reversible_(net.transition_count()) {}

NetState NetState::fresh(const PetriNet& net) {
  return *from_calls(net, {});
}

std::optional<NetState> NetState::from_calls(const PetriNet& net,
                                             std::span<const std::uint64_t> calls) {
  if (calls.size() > net.transition_count()) return std::nullopt;
  NetState state(net);
  for (std::size_t i = 0; i < calls.size(); ++i) {
    state.calls_[i] = calls[i];
    for (PlaceIndex p : net.transitions()[i].inputs) state.delta_[p] -= calls[i];
    for (PlaceIndex p : net.transitions()[i].outputs) state.delta_[p] += calls[i];
  }
  for (std::size_t i = 0; i < net.transition_count(); ++i) {
    const auto t = static_cast<TransitionIndex>(i);
    if (state.is_enabled(net, t)) state.enabled_.push_front(t);
    if (state.is_reversible(net, t)) state.reversible_.push_front(t);
  }
  return state;
}

bool NetState::is_enabled(const PetriNet& net, TransitionIndex t) const {
  return all_marked(net, delta_, net.transitions()[t].inputs);
}

bool NetState::is_reversible(const PetriNet& net, TransitionIndex t) const {
  return all_marked(net, delta_, net.transitions()[t].outputs);
}

void NetState::step(const PetriNet& net, TransitionIndex t, std::uint64_t amount) {
  const Transition& transition = net.transitions()[t];
  calls_[t] += amount;
  for (PlaceIndex p : transition.inputs) delta_[p] -= amount;
  for (PlaceIndex p : transition.outputs) delta_[p] += amount;

  if (is_reversible(net, t)) {
    reversible_.insert(t);
  } else {
    reversible_.remove(t);
  }

  // The affected transitions are re-tested once each, in the order in which the walk over t's
  // inputs and then its outputs first meets them. Testing a transition once per occurrence
  // would give the same lists, but a place listed k times among t's arcs, with t on its
  // consumer list k times, would then cost k * k tests of k inputs each.
  FirstOccurrences<PlaceIndex> places;
  for (PlaceIndex p : transition.inputs) places.add(p);
  for (PlaceIndex p : transition.outputs) places.add(p);
  FirstOccurrences<TransitionIndex> to_enable;
  FirstOccurrences<TransitionIndex> to_reverse;
  for (PlaceIndex p : places.list()) {
    for (TransitionIndex u : net.places()[p].consumers) to_enable.add(u);
    for (TransitionIndex u : net.places()[p].producers) to_reverse.add(u);
  }
  for (TransitionIndex u : to_enable.list()) {
    if (is_enabled(net, u)) {
      enabled_.insert(u);
    } else {
      enabled_.remove(u);
    }
  }
  for (TransitionIndex u : to_reverse.list()) {
    if (is_reversible(net, u)) {
      reversible_.insert(u);
    } else {
      reversible_.remove(u);
    }
  }
}

}  // namespace quillon
