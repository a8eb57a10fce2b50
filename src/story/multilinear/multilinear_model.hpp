// The description of a multilinear story: its aspects and its events, each event a list of
// change groups (alternative ways it can happen). Built once by the loader, then read-only.
#pragma once

#include <expected>
#include <span>
#include <string>
#include <vector>

#include "story/multilinear/aspect_table.hpp"

namespace quillon {

// One aspect moving from one value to another; from == to is a pure condition.
struct Change {
  AspectIndex aspect = 0;
  AspectValue from = 0;
  AspectValue to = 0;
  friend bool operator==(const Change&, const Change&) = default;
};

// One way an event can happen: non-empty, at most one change per aspect.
using ChangeGroup = std::vector<Change>;

enum class GroupRefusalKind { repeated_aspect, ambiguous };
inline constexpr std::size_t kGroupRefusalKindCount = 2;

struct [[nodiscard]] GroupRefusal {
  GroupRefusalKind kind;
  std::string message() const;
};

struct MultilinearEvent {
  std::vector<ChangeGroup> groups;
  std::vector<AspectIndex> aspects;  // every aspect some group changes, ascending, no repeats
  std::vector<std::string> name;     // the event name: prefix and headers
};

// A group matches forward when every change starts from its aspect's value, backward when every
// change ends in it.
bool matches_forward(const ChangeGroup& group, std::span<const AspectValue> values);
bool matches_backward(const ChangeGroup& group, std::span<const AspectValue> values);

class MultilinearDescription {
 public:
  AspectTable& aspects() { return aspects_; }
  const AspectTable& aspects() const { return aspects_; }

  // `group_count`: the groups that will be added, if known, so that room is made for them once.
  EventId add_event(std::vector<std::string> name, std::size_t group_count = 0);
  // Any two groups of one event must differ in a start value and in an end value on aspects
  // both change, so that at most one group matches in either direction. A refused group leaves
  // the event as it was.
  [[nodiscard]] std::expected<void, GroupRefusal> add_group(EventId event, ChangeGroup group);

  std::size_t event_count() const { return events_.size(); }
  const MultilinearEvent& event(EventId event) const { return events_[event]; }
  // The events with a change on the aspect, ascending.
  std::span<const EventId> aspect_users(AspectIndex aspect) const;
  // Every event sharing an aspect with `event`, itself included (if it changes anything),
  // ascending. Calling or reverting `event` can only change the status of these.
  std::vector<EventId> related_events(EventId event) const;

 private:
  AspectTable aspects_;
  std::vector<MultilinearEvent> events_;
  std::vector<std::vector<EventId>> aspect_users_;  // indexed by aspect; may be shorter
};

}  // namespace quillon
