// The description of a multilinear story: its aspects and its events, each event a list of
// change groups (alternative ways it can happen). Built once by the loader, then read-only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <iterator>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "story/multilinear/aspect_table.hpp"
#include "util/flat_index.hpp"

namespace quillon {

// One aspect moving from one value to another; from == to is a pure condition. Held in 32 bits
// each, as a story of 2^32 aspects or values would not fit in memory: a large story's changes
// then fill half the pages.
using ChangeValue = std::uint32_t;
struct Change {
  std::uint32_t aspect = 0;
  ChangeValue from = 0;
  ChangeValue to = 0;
  friend bool operator==(const Change&, const Change&) = default;
};

// One way an event can happen: non-empty, at most one change per aspect. A group being put
// together before it is added; the description keeps its groups as spans of one array.
using ChangeGroup = std::vector<Change>;

enum class GroupRefusalKind { repeated_aspect, ambiguous };
inline constexpr std::size_t kGroupRefusalKindCount = 2;

struct [[nodiscard]] GroupRefusal {
  GroupRefusalKind kind;
  std::string message() const;
};

// An event's name; its groups and aspects are read through the description, which keeps those
// of all events in shared arrays (see groups() and event_aspects()).
struct MultilinearEvent {
  std::vector<std::string> name;  // the event name: prefix and headers
  std::size_t first_group = 0;
  std::size_t group_count = 0;
  std::size_t first_aspect = 0;
  std::size_t aspect_count = 0;
};

// The groups of one event, each a span of its changes; borrowed from the description.
class GroupList {
 public:
  class Iterator {
   public:
    using iterator_concept = std::forward_iterator_tag;
    using value_type = std::span<const Change>;
    using difference_type = std::ptrdiff_t;

    Iterator() = default;
    Iterator(const Change* changes, const std::size_t* bound) : changes_(changes), bound_(bound) {}
    value_type operator*() const {
      return {changes_ + bound_[0], static_cast<std::size_t>(bound_[1] - bound_[0])};
    }
    Iterator& operator++() {
      ++bound_;
      return *this;
    }
    Iterator operator++(int) {
      Iterator before = *this;
      ++bound_;
      return before;
    }
    friend bool operator==(const Iterator& a, const Iterator& b) { return a.bound_ == b.bound_; }

   private:
    const Change* changes_ = nullptr;
    const std::size_t* bound_ = nullptr;  // the group's first change; the next bound ends it
  };

  // `bounds` holds count + 1 offsets into `changes`: group g is [bounds[g], bounds[g + 1]).
  GroupList(const Change* changes, const std::size_t* bounds, std::size_t count)
      : changes_(changes), bounds_(bounds), count_(count) {}

  std::size_t size() const { return count_; }
  bool empty() const { return count_ == 0; }
  std::span<const Change> operator[](std::size_t g) const {
    return *Iterator(changes_, bounds_ + g);
  }
  Iterator begin() const { return Iterator(changes_, bounds_); }
  Iterator end() const { return Iterator(changes_, bounds_ + count_); }

 private:
  const Change* changes_;
  const std::size_t* bounds_;
  std::size_t count_;
};

// A group matches forward when every change starts from its aspect's value, backward when every
// change ends in it.
bool matches_forward(std::span<const Change> group, std::span<const AspectValue> values);
bool matches_backward(std::span<const Change> group, std::span<const AspectValue> values);

class MultilinearDescription {
 public:
  AspectTable& aspects() { return aspects_; }
  const AspectTable& aspects() const { return aspects_; }

  // `group_count`: the groups that will be added, if known, so that room is made for them once.
  EventId add_event(std::vector<std::string> name, std::size_t group_count = 0);
  // Groups go to the event added last. Any two groups of one event must differ in a start value
  // and in an end value on aspects both change, so that at most one group matches in either
  // direction. A refused group leaves the event as it was.
  [[nodiscard]] std::expected<void, GroupRefusal> add_group(EventId event,
                                                            std::span<const Change> group);

  std::size_t event_count() const { return events_.size(); }
  const MultilinearEvent& event(EventId event) const { return events_[event]; }
  GroupList groups(EventId event) const {
    const MultilinearEvent& e = events_[event];
    return GroupList(changes_.data(), group_bounds_.data() + e.first_group, e.group_count);
  }
  // Every aspect some group of the event changes, ascending, no repeats.
  std::span<const AspectIndex> event_aspects(EventId event) const {
    const MultilinearEvent& e = events_[event];
    return std::span(event_aspects_).subspan(e.first_aspect, e.aspect_count);
  }
  // The events whose status can change when the aspects of `group` move from their `from` to
  // their `to` values or back: those with a change from or to a value that moves (a change
  // that keeps its aspect's value moves nothing). Ascending, each once.
  std::vector<EventId> events_affected(std::span<const Change> group) const;

 private:
  AspectTable aspects_;
  std::vector<MultilinearEvent> events_;
  // The changes of all groups, event after event and group after group.
  std::vector<Change> changes_;
  // Group g of the description is changes_[group_bounds_[g], group_bounds_[g + 1]).
  std::vector<std::size_t> group_bounds_{0};
  // The aspects of each event, event after event.
  std::vector<AspectIndex> event_aspects_;
  // The users of each aspect value (the events with a change from or to it), as lists threaded
  // through one array: a value has a few users and a story many values, which would otherwise
  // cost a small array each. A long chain of events moves one aspect through as many values,
  // so a step re-tests the neighbours of the values it moves, not every user of the aspect.
  // Positions and events are held in 32 bits: a story of 2^32 changes would not fit in memory
  // anyway, and half the size is half the pages to fill while a large story loads.
  static constexpr std::uint32_t kNoUser = UINT32_MAX;
  struct ValueUser {
    std::uint32_t event;
    std::uint32_t next;  // the value's next user in users_, or kNoUser
  };
  struct UserList {
    std::uint32_t first = kNoUser;
    std::uint32_t last = kNoUser;
  };
  std::vector<ValueUser> users_;
  // The user lists of the first kListedValues values of every aspect, side by side by aspect
  // (aspect * kListedValues + value), next to each other as the aspect's lines are read; the
  // lists of the values past those, which few aspects have, through an index by (aspect, value).
  // A node per value would scatter a story of a million values over the memory.
  static constexpr std::size_t kListedValues = 4;
  std::vector<UserList> listed_users_;
  struct MoreUsers {
    AspectIndex aspect;
    AspectValue value;
    UserList list;
  };
  std::vector<MoreUsers> more_users_;
  FlatIndex<PositionSlot> more_users_index_;

  static std::uint32_t value_tag(AspectIndex aspect, AspectValue value);
  // The users of a value: made empty if there are none yet (list_of), or null (find_users).
  UserList& list_of(AspectIndex aspect, AspectValue value);
  const UserList* find_users(AspectIndex aspect, AspectValue value) const;
  // Appends the event to the value's users unless it is the last one already.
  void add_user(AspectIndex aspect, AspectValue value, EventId event);
};

}  // namespace quillon
