/*
 * Holds the aspect values of one simulation together with a digest and two event sets derived from
 * them. from_values tests every event once; after that, call and revert each pick a group and hand
 * it to move, which writes the values and has retest refresh the affected events. The derived data
 * stays right only if the same description is passed each time.
 */
#include "story/multilinear/multilinear_state.hpp"

#include <algorithm>
#include <cassert>

namespace quillon {

MultilinearState MultilinearState::from_values(const MultilinearDescription& description,
                                               std::vector<AspectValue> values) {
  assert(values.size() == description.aspects().size());
  MultilinearState state(std::move(values), description.event_count());
  // The digest starts from all aspects at 0, so each value is entered as a change from 0.
  for (std::size_t a = 0; a < state.values_.size(); ++a)
    state.digest_.change(a, 0, state.values_[a]);
  for (EventId event = 0; event < description.event_count(); ++event) {
    state.retest(description, event);
  }
  return state;
}

void MultilinearState::call(const MultilinearDescription& description, EventId event) {
  const GroupList groups = description.groups(event);
  const auto group = std::ranges::find_if(
      groups, [&](std::span<const Change> g) { return matches_forward(g, values_); });
  if (group != groups.end()) move<&Change::to>(description, *group);
}

void MultilinearState::revert(const MultilinearDescription& description, EventId event) {
  const GroupList groups = description.groups(event);
  const auto group = std::ranges::find_if(
      groups, [&](std::span<const Change> g) { return matches_backward(g, values_); });
  if (group != groups.end()) move<&Change::from>(description, *group);
}

template <ChangeValue Change::*Side>
void MultilinearState::move(const MultilinearDescription& description,
                            std::span<const Change> group) {
  // The whole group is written before the re-tests below, since an event's groups may test several
  // of these aspects together.
  for (const Change& change : group) {
    // Needs the old value, so it runs before the overwrite.
    digest_.change(change.aspect, values_[change.aspect], change.*Side);
    values_[change.aspect] = change.*Side;
  }
  // Only the group's aspects moved, between its from and to values, so only the users of
  // those values can change status.
  for (const EventId affected : description.events_affected(group)) {
    retest(description, affected);
  }
}

void MultilinearState::retest(const MultilinearDescription& description, EventId event) {
  const GroupList groups = description.groups(event);
  // Tested afresh, so a status can be lost as well as gained; an event without groups gets
  // neither.
  callable_.set(event, std::ranges::any_of(groups, [&](std::span<const Change> g) {
                  return matches_forward(g, values_);
                }));
  revertable_.set(event, std::ranges::any_of(groups, [&](std::span<const Change> g) {
                    return matches_backward(g, values_);
                  }));
}

}  // namespace quillon
