// The simulation state of a multilinear story: one value per aspect, and the callable and
// revertable events kept up to date after every call and revert.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "story/multilinear/event_set.hpp"
#include "story/multilinear/multilinear_model.hpp"
#include "story/state_digest.hpp"

namespace quillon {

class MultilinearState {
 public:
  // Takes the values as they are (one per aspect of the description) and tests every event.
  static MultilinearState from_values(const MultilinearDescription& description,
                                      std::vector<AspectValue> values);

  // Moves the aspects of the event's first group that matches forward to their `to` values.
  // Only events related to it are re-tested. An event that matches nowhere changes nothing: a
  // save file may pair an event with values that do not fit it.
  void call(const MultilinearDescription& description, EventId event);
  // The same backward: the first group matching backward, aspects set to `from`.
  void revert(const MultilinearDescription& description, EventId event);

  const std::vector<AspectValue>& values() const { return values_; }
  const EventSet& callable() const { return callable_; }
  const EventSet& revertable() const { return revertable_; }
  // A digest of the values (see StateDigest), kept up to date by every call and revert.
  std::uint64_t digest() const { return digest_.value(); }

 private:
  MultilinearState(std::vector<AspectValue> values, std::size_t event_count)
      : values_(std::move(values)), callable_(event_count), revertable_(event_count) {}

  void retest(const MultilinearDescription& description, EventId event);
  // Sets the aspects of the group to their `to` values (forward) or `from` values (backward)
  // and re-tests the events that can change with them.
  template <ChangeValue Change::*Side>
  void move(const MultilinearDescription& description, std::span<const Change> group);

  std::vector<AspectValue> values_;
  EventSet callable_;
  EventSet revertable_;
  StateDigest digest_;
};

}  // namespace quillon
