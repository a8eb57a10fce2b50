#include "story/petri/petri_net.hpp"

#include <algorithm>
#include <cassert>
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

bool all_marked(const PetriNet& net, const std::vector<std::uint64_t>& delta,
                const std::vector<PlaceIndex>& places) {
  for (PlaceIndex p : places) {
    if (net.places()[p].initial + delta[p] == 0) return false;
  }
  return true;
}

}  // namespace

// ---------------------------------------------------------------------------------------------

void SparseSet::resize(std::size_t universe) {
  slot_.assign(universe, 0);
  members_.clear();
}

bool SparseSet::add(std::uint32_t value) {
  if (index_of(value) != kAbsent) return false;
  slot_[value] = static_cast<std::uint32_t>(members_.size());
  members_.push_back(value);
  return true;
}

std::uint32_t SparseSet::index_of(std::uint32_t value) const {
  const std::uint32_t slot = slot_[value];
  return slot < members_.size() && members_[slot] == value ? slot : kAbsent;
}

NetState::NetState(const PetriNet& net)
    : delta_(net.place_count(), 0),
      calls_(net.transition_count(), 0),
      enabled_(net.transition_count()),
      reversible_(net.transition_count()) {
  step_places_.resize(net.place_count());
  met_.resize(net.transition_count());
}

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
  // The walk over t's inputs and then its outputs, each place at its first occurrence; a place
  // listed k times among t's arcs, with t k times among its consumers, would otherwise cost
  // k * k tests of k inputs each.
  step_places_.clear();
  was_marked_.clear();
  const auto add_place = [&](PlaceIndex p) {
    if (step_places_.add(p)) was_marked_.push_back(tokens(net, p) != 0 ? 1 : 0);
  };
  for (PlaceIndex p : transition.inputs) add_place(p);
  for (PlaceIndex p : transition.outputs) add_place(p);

  calls_[t] += amount;
  for (PlaceIndex p : transition.inputs) delta_[p] -= amount;
  for (PlaceIndex p : transition.outputs) delta_[p] += amount;

  if (is_reversible(net, t)) {
    reversible_.insert(t);
  } else {
    reversible_.remove(t);
  }

  // The tests ask only whether a place holds a token, so a transition's enabling can change
  // only through a place that gained its first token or lost its last; a place that keeps
  // some, however many transitions it feeds, costs nothing for them.
  flipped_.clear();
  for (std::uint32_t k = 0; k < step_places_.members().size(); ++k) {
    if ((tokens(net, step_places_.members()[k]) != 0) != (was_marked_[k] != 0))
      flipped_.push_back(k);
  }
  if (flipped_.empty()) return;
  retest(net, &Place::consumers, &Transition::inputs, enabled_);
  retest(net, &Place::producers, &Transition::outputs, reversible_);
}

void NetState::retest(const PetriNet& net, std::vector<TransitionIndex> Place::*watchers,
                      std::vector<PlaceIndex> Transition::*arcs, TransitionList& list) {
  // Each transition once, though it may watch a flipped place many times or several of them.
  met_.clear();
  appended_.clear();
  for (std::uint32_t k : flipped_) {
    for (TransitionIndex u : net.places()[step_places_.members()[k]].*watchers) {
      if (!met_.add(u)) continue;
      const std::vector<PlaceIndex>& needed = net.transitions()[u].*arcs;
      if (!all_marked(net, delta_, needed)) {
        list.remove(u);
      } else if (!list.contains(u)) {
        // The full walk would meet u through the first of the stepped places it watches,
        // flipped or not, and each place's watchers in descending index: the key sorts so.
        std::uint32_t first = k;
        for (PlaceIndex p : needed) first = std::min(first, step_places_.index_of(p));
        appended_.push_back(std::uint64_t{first} << 32 | (UINT32_MAX - u));
      }
    }
  }
  // Met through one place, they come in order already.
  if (!std::is_sorted(appended_.begin(), appended_.end())) {
    std::sort(appended_.begin(), appended_.end());
  }
  for (std::uint64_t key : appended_) {
    list.insert(UINT32_MAX - static_cast<TransitionIndex>(key & UINT32_MAX));
  }
}

}  // namespace quillon
