// A Petri net state as the story checker's search walks it: the token counts alone, which are
// all that decides what can happen next (the call counts and list orders of a NetState only
// record the way there). Firing costs the transition's arcs and nothing more, and the enabled
// transitions are found when asked, through the places that hold tokens: a state that emptied a
// place on which ten thousand transitions wait lists nothing for them and costs nothing for
// them, where a NetState re-tests every one of them on the way in and on the way out.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "story/petri/petri_net.hpp"
#include "story/state_digest.hpp"
#include "story/story_engine.hpp"

namespace quillon {

class NetMarking {
 public:
  // The marking of `state`, a state of `net`.
  NetMarking(std::shared_ptr<const PetriNet> net, const NetState& state);

  // The enabled transitions (the members of the state's enabled list), in descending index: the
  // order of a state built from its call counts, as after loading a save.
  std::vector<EventId> callable_events() const;
  // Fires / unfires without testing first, as NetState does.
  void call_event(EventId event) { step(static_cast<TransitionIndex>(event), 1); }
  void revert_event(EventId event) { step(static_cast<TransitionIndex>(event), UINT64_MAX); }
  // A digest of the token counts (see StateDigest).
  std::uint64_t state_key() const { return digest_.value(); }

  const std::vector<std::uint64_t>& delta() const { return delta_; }

 private:
  // What a net's markings share: for each place, the transitions that watch it (each
  // transition watches one of its inputs, the one fewest transitions take from, so that a
  // place most transitions need lists few of them); and the transitions without inputs.
  struct Watchers {
    std::vector<std::size_t> first;  // per place, into `transitions`; one more entry at the end
    std::vector<TransitionIndex> transitions;
    std::vector<TransitionIndex> sources;
  };
  static std::shared_ptr<const Watchers> watchers_of(const PetriNet& net);

  static constexpr std::uint32_t kUnmarked = UINT32_MAX;

  bool marked(PlaceIndex p) const { return net_->places()[p].initial + delta_[p] != 0; }
  // `amount` is +1 to fire and -1 (as 2^64 - 1) to unfire.
  void step(TransitionIndex t, std::uint64_t amount);
  void add(PlaceIndex p, std::uint64_t amount);

  std::shared_ptr<const PetriNet> net_;
  std::shared_ptr<const Watchers> watchers_;
  std::vector<std::uint64_t> delta_;  // per place, as in NetState
  std::vector<PlaceIndex> marked_;    // the places with tokens (a count not 0), in no order
  std::vector<std::uint32_t> slot_;   // per place: its index in marked_, or kUnmarked
  StateDigest digest_;                // over delta_
};

static_assert(SearchState<NetMarking>);

}  // namespace quillon
