/*
 * Tracks which places of a net are marked and derives the enabled transitions from them without
 * testing every transition. Each transition with inputs is filed under one of its input places, so
 * callable_events looks only at those filed under marked places. step changes the token deltas
 * through add, which keeps the digest, the marked list and the slots in line with them.
 */
#include "story/petri/net_marking.hpp"

#include <algorithm>
#include <functional>

namespace quillon {

std::shared_ptr<const NetMarking::Watchers> NetMarking::watchers_of(const PetriNet& net) {
  auto watchers = std::make_shared<Watchers>();
  std::vector<PlaceIndex> watched(net.transition_count());
  std::vector<std::size_t> count(net.place_count() + 1, 0);
  for (TransitionIndex t = 0; t < net.transition_count(); ++t) {
    const std::vector<PlaceIndex>& inputs = net.transitions()[t].inputs;
    if (inputs.empty()) {
      watchers->sources.push_back(t);
      continue;
    }
    // An enabled transition has all its inputs marked, so watching one is enough. The input with
    // the fewest consumers keeps the lists walked short.
    watched[t] = *std::ranges::min_element(
        inputs, {}, [&](PlaceIndex p) { return net.places()[p].consumers.size(); });
    ++count[watched[t]];
  }
  // Counts into starts, then each place's transitions in ascending order.
  watchers->first.resize(net.place_count() + 1, 0);
  // Counts of 2, 0 and 1 give the starts 0, 2, 2, 3; place p owns the range from first[p] up to
  // first[p + 1].
  for (std::size_t p = 0; p < net.place_count(); ++p) {
    watchers->first[p + 1] = watchers->first[p] + count[p];
  }
  watchers->transitions.resize(watchers->first.back());
  // A separate write cursor per place, so the starts themselves stay unchanged.
  std::vector<std::size_t> next(watchers->first.begin(), watchers->first.end() - 1);
  for (TransitionIndex t = 0; t < net.transition_count(); ++t) {
    if (!net.transitions()[t].inputs.empty()) watchers->transitions[next[watched[t]]++] = t;
  }
  return watchers;
}

NetMarking::NetMarking(std::shared_ptr<const PetriNet> net, const NetState& state)
    : net_(std::move(net)),
      watchers_(watchers_of(*net_)),
      delta_(state.delta()),
      slot_(net_->place_count(), kUnmarked) {
  for (PlaceIndex p = 0; p < delta_.size(); ++p) {
    digest_.change(p, 0, delta_[p]);
    if (marked(p)) {
      slot_[p] = static_cast<std::uint32_t>(marked_.size());
      marked_.push_back(p);
    }
  }
}

std::vector<EventId> NetMarking::callable_events() const {
  std::vector<EventId> enabled(watchers_->sources.begin(), watchers_->sources.end());
  for (const PlaceIndex p : marked_) {
    for (std::size_t i = watchers_->first[p]; i < watchers_->first[p + 1]; ++i) {
      const TransitionIndex t = watchers_->transitions[i];
      const std::vector<PlaceIndex>& inputs = net_->transitions()[t].inputs;
      // The watched place is only one input; the others may still be unmarked. No transition is
      // added twice, as each has a single watched place or is a source.
      if (std::ranges::all_of(inputs, [&](PlaceIndex input) { return marked(input); })) {
        enabled.push_back(t);
      }
    }
  }
  // Each place's watchers ascend, so with one marked place (or none) reversing is enough.
  if (std::ranges::is_sorted(enabled)) {
    std::ranges::reverse(enabled);
  } else {
    std::ranges::sort(enabled, std::greater<>());
  }
  return enabled;
}

void NetMarking::step(TransitionIndex t, std::uint64_t amount) {
  const Transition& transition = net_->transitions()[t];
  // Unsigned arithmetic wraps, so adding 0 - amount subtracts amount.
  for (const PlaceIndex p : transition.inputs) add(p, 0 - amount);
  for (const PlaceIndex p : transition.outputs) add(p, amount);
}

void NetMarking::add(PlaceIndex p, std::uint64_t amount) {
  const bool was_marked = marked(p);
  digest_.change(p, delta_[p], delta_[p] + amount);
  delta_[p] += amount;
  if (was_marked == marked(p)) return;
  if (was_marked) {
    // The last marked place takes the emptied one's slot.
    const PlaceIndex moved = marked_.back();
    // Keeps the list dense without shifting it; its order therefore carries no meaning.
    marked_[slot_[p]] = moved;
    slot_[moved] = slot_[p];
    marked_.pop_back();
    // Has to come last: if p was itself the last marked place, moved equals p and its slot has
    // just been rewritten.
    slot_[p] = kUnmarked;
  } else {
    slot_[p] = static_cast<std::uint32_t>(marked_.size());
    marked_.push_back(p);
  }
}

}  // namespace quillon
