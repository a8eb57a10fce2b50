#include "story/multilinear/multilinear_state.hpp"

#include <algorithm>
#include <cassert>

namespace quillon {

MultilinearState MultilinearState::from_values(const MultilinearDescription& description,
                                               std::vector<AspectValue> values) {
  assert(values.size() == description.aspects().size());
  MultilinearState state(std::move(values), description.event_count());
  for (EventId event = 0; event < description.event_count(); ++event) {
    state.retest(description, event);
  }
  return state;
}

void MultilinearState::call(const MultilinearDescription& description, EventId event) {
  const GroupList groups = description.groups(event);
  const auto group = std::ranges::find_if(
      groups, [&](std::span<const Change> g) { return matches_forward(g, values_); });
  if (group == groups.end()) return;
  for (const Change& change : *group) values_[change.aspect] = change.to;
  retest_related(description, event);
}

void MultilinearState::revert(const MultilinearDescription& description, EventId event) {
  const GroupList groups = description.groups(event);
  const auto group = std::ranges::find_if(
      groups, [&](std::span<const Change> g) { return matches_backward(g, values_); });
  if (group == groups.end()) return;
  for (const Change& change : *group) values_[change.aspect] = change.from;
  retest_related(description, event);
}

void MultilinearState::retest(const MultilinearDescription& description, EventId event) {
  const GroupList groups = description.groups(event);
  callable_.set(event, std::ranges::any_of(groups, [&](std::span<const Change> g) {
                  return matches_forward(g, values_);
                }));
  revertable_.set(event, std::ranges::any_of(groups, [&](std::span<const Change> g) {
                    return matches_backward(g, values_);
                  }));
}

void MultilinearState::retest_related(const MultilinearDescription& description, EventId event) {
  // Only aspects of this event moved, so only their users can change status. Each is tested
  // once: an event over k aspects is among the users of each of them, and testing it once per
  // aspect would cost k tests of k changes on every call.
  for (const EventId related : description.related_events(event)) retest(description, related);
}

}  // namespace quillon
