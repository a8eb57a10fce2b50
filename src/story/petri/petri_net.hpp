// A place/transition net (arcs without weights) and its simulation state: token counts, call
// counts, and the enabled and reversible transitions in the order the player offers them.
// The net never changes after it is built; only NetState does.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace quillon {

using PlaceIndex = std::uint32_t;
using TransitionIndex = std::uint32_t;

struct Place {
  std::uint64_t initial = 0;  // read as an unsigned 32-bit number
  // Transitions with this place among their outputs / inputs, one entry per occurrence, in
  // descending transition index.
  std::vector<TransitionIndex> producers;
  std::vector<TransitionIndex> consumers;
};

struct Transition {
  std::vector<PlaceIndex> outputs;  // tokens put when it fires, in file order
  std::vector<PlaceIndex> inputs;   // tokens taken when it fires, in file order
};

class PetriNet {
 public:
  // Builds the net from the places' initial tokens and the transitions; nothing when a
  // transition names a place index that does not exist.
  static std::optional<PetriNet> build(std::vector<std::uint64_t> initial,
                                       std::vector<Transition> transitions);

  const std::vector<Place>& places() const { return places_; }
  const std::vector<Transition>& transitions() const { return transitions_; }
  std::size_t place_count() const { return places_.size(); }
  std::size_t transition_count() const { return transitions_.size(); }

 private:
  PetriNet() = default;

  std::vector<Place> places_;
  std::vector<Transition> transitions_;  // every place index below places_.size()
};

// A list of distinct transitions that keeps the order of insertion: insert appends a missing
// transition, remove keeps the order of the rest. Both are constant time (the list is linked
// through per-transition arrays), so firing costs the same in small and huge nets.
class TransitionList {
 public:
  explicit TransitionList(std::size_t transition_count);

  bool contains(TransitionIndex t) const { return linked_[t]; }
  void insert(TransitionIndex t);
  void remove(TransitionIndex t);
  // Puts t first; t must not be in the list.
  void push_front(TransitionIndex t);
  std::size_t size() const { return size_; }
  std::vector<TransitionIndex> to_vector() const;

  friend bool operator==(const TransitionList& a, const TransitionList& b) {
    return a.to_vector() == b.to_vector();
  }

 private:
  static constexpr TransitionIndex kNone = UINT32_MAX;

  std::vector<TransitionIndex> prev_;
  std::vector<TransitionIndex> next_;
  std::vector<bool> linked_;
  TransitionIndex head_ = kNone;
  TransitionIndex tail_ = kNone;
  std::size_t size_ = 0;
};

// A set of numbers below a fixed bound that is emptied in constant time, whatever it held: its
// members in the order of their addition, and per possible member a slot that is believed
// only where the member there points back.
class SparseSet {
 public:
  static constexpr std::uint32_t kAbsent = UINT32_MAX;

  void resize(std::size_t universe);
  void clear() { members_.clear(); }
  // True when `value` was new.
  bool add(std::uint32_t value);
  // The position of `value` among the members, or kAbsent.
  std::uint32_t index_of(std::uint32_t value) const;
  const std::vector<std::uint32_t>& members() const { return members_; }

 private:
  std::vector<std::uint32_t> slot_;
  std::vector<std::uint32_t> members_;
};

class NetState {
 public:
  // Every call count 0: the net's initial marking.
  static NetState fresh(const PetriNet& net);
  // The state after the given call counts (transitions beyond the list get 0); nothing when
  // there are more counts than transitions. Token counts may come out negative.
  static std::optional<NetState> from_calls(const PetriNet& net,
                                            std::span<const std::uint64_t> calls);

  // Fires / unfires t without testing it first; updates t, its places, and only the
  // transitions next to a place that gained its first token or lost its last (no other test
  // can have changed), so a place that keeps tokens costs nothing for the transitions it feeds.
  void fire(const PetriNet& net, TransitionIndex t) { step(net, t, 1); }
  void unfire(const PetriNet& net, TransitionIndex t) { step(net, t, UINT64_MAX); }

  // initial + delta, in wrapping 64-bit arithmetic (a "negative" count is a huge number).
  std::uint64_t tokens(const PetriNet& net, PlaceIndex p) const {
    return net.places()[p].initial + delta_[p];
  }
  bool is_enabled(const PetriNet& net, TransitionIndex t) const;
  bool is_reversible(const PetriNet& net, TransitionIndex t) const;

  const std::vector<std::uint64_t>& delta() const { return delta_; }
  const std::vector<std::uint64_t>& calls() const { return calls_; }
  const TransitionList& enabled() const { return enabled_; }
  const TransitionList& reversible() const { return reversible_; }

 private:
  explicit NetState(const PetriNet& net);
  // `amount` is +1 to fire and -1 (as 2^64 - 1) to unfire.
  void step(const PetriNet& net, TransitionIndex t, std::uint64_t amount);
  // Brings `list` up to date for the transitions that watch (through `watchers`, needing them
  // by `arcs`) a place of the step whose marking flipped.
  void retest(const PetriNet& net, std::vector<TransitionIndex> Place::*watchers,
              std::vector<PlaceIndex> Transition::*arcs, TransitionList& list);

  std::vector<std::uint64_t> delta_;  // per place
  std::vector<std::uint64_t> calls_;  // per transition
  TransitionList enabled_;
  TransitionList reversible_;

  // Room for one step, kept so that a step allocates nothing: the distinct places of the step
  // in the order of the walk, whether each held a token before, the positions of those that
  // gained their first token or lost their last, the transitions met, and those to append.
  SparseSet step_places_;
  std::vector<std::uint8_t> was_marked_;
  std::vector<std::uint32_t> flipped_;
  SparseSet met_;
  std::vector<std::uint64_t> appended_;  // (first place met through << 32) | ~transition
};

}  // namespace quillon
