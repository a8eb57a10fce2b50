#include "story/multilinear/multilinear_model.hpp"

#include <algorithm>
#include <array>
#include <cassert>
#include <string_view>

#include "util/enum_table.hpp"

namespace quillon {

namespace {

constexpr std::array<EnumText<GroupRefusalKind>, kGroupRefusalKindCount> kGroupErrorTexts{{
    {GroupRefusalKind::repeated_aspect, "Only one change per aspect is allowed for each event"},
    {GroupRefusalKind::ambiguous, "Conflicting changes might cause ambiguous behavior"},
}};
static_assert(in_enum_order(kGroupErrorTexts, &EnumText<GroupRefusalKind>::key),
              "GroupRefusal::message indexes the table by kind");

// The change on `aspect` of changes sorted by aspect, or none. Most groups hold a change or
// two, found fastest by a scan.
const Change* change_on(std::span<const Change> by_aspect, AspectIndex aspect) {
  constexpr std::size_t kScanned = 8;
  const auto it = by_aspect.size() <= kScanned
                      ? std::ranges::find(by_aspect, aspect, &Change::aspect)
                      : std::ranges::lower_bound(by_aspect, aspect, {}, &Change::aspect);
  return it == by_aspect.end() || it->aspect != aspect ? nullptr : &*it;
}

// Whether `earlier` has a pair (a, x) that the added group lacks while the added group has a
// pair for a. As a group has one change per aspect, that is: some shared aspect with a
// different value. `added` is the added group sorted by aspect.
template <AspectValue Change::*Side>
bool exclusive(std::span<const Change> earlier, std::span<const Change> added) {
  return std::ranges::any_of(earlier, [&](const Change& change) {
    const Change* other = change_on(added, change.aspect);
    return other != nullptr && other->*Side != change.*Side;
  });
}

}  // namespace

std::string GroupRefusal::message() const {
  return std::string(kGroupErrorTexts[static_cast<std::size_t>(kind)].text);
}

bool matches_forward(std::span<const Change> group, std::span<const AspectValue> values) {
  return std::ranges::all_of(group, [&](const Change& c) { return values[c.aspect] == c.from; });
}

bool matches_backward(std::span<const Change> group, std::span<const AspectValue> values) {
  return std::ranges::all_of(group, [&](const Change& c) { return values[c.aspect] == c.to; });
}

EventId MultilinearDescription::add_event(std::vector<std::string> name, std::size_t group_count) {
  events_.push_back(MultilinearEvent{.name = std::move(name),
                                     .first_group = group_bounds_.size() - 1,
                                     .group_count = 0,
                                     .first_aspect = event_aspects_.size(),
                                     .aspect_count = 0});
  // Room for the coming groups without giving up the doubling that keeps growth linear.
  const std::size_t needed = group_bounds_.size() + group_count;
  if (needed > group_bounds_.capacity()) {
    group_bounds_.reserve(std::max(needed, 2 * group_bounds_.capacity()));
  }
  return events_.size() - 1;
}

std::expected<void, GroupRefusal> MultilinearDescription::add_group(EventId event,
                                                                    std::span<const Change> group) {
  assert(!group.empty());
  // The groups and aspects of the last event end the shared arrays, so they grow in place.
  assert(event + 1 == events_.size());
  // The group's changes by aspect, so that a repeated aspect is found, and each earlier group
  // is compared, without testing every pair of changes. Most groups are small enough to be
  // sorted on the stack.
  constexpr std::size_t kOnStack = 8;
  std::array<Change, kOnStack> small;
  std::vector<Change> large;
  std::span<Change> by_aspect;
  if (group.size() <= kOnStack) {
    std::ranges::copy(group, small.begin());
    by_aspect = std::span(small).first(group.size());
  } else {
    large.assign(group.begin(), group.end());
    by_aspect = large;
  }
  if (by_aspect.size() <= kOnStack) {
    // A few changes sort fastest by insertion.
    for (std::size_t i = 1; i < by_aspect.size(); ++i) {
      for (std::size_t j = i; j > 0 && by_aspect[j].aspect < by_aspect[j - 1].aspect; --j) {
        std::swap(by_aspect[j], by_aspect[j - 1]);
      }
    }
  } else {
    std::ranges::sort(by_aspect, {}, &Change::aspect);
  }
  if (std::ranges::adjacent_find(by_aspect, {}, &Change::aspect) != by_aspect.end()) {
    return std::unexpected(GroupRefusal{GroupRefusalKind::repeated_aspect});
  }
  MultilinearEvent& target = events_[event];
  for (const std::span<const Change> earlier : groups(event)) {
    if (!exclusive<&Change::from>(earlier, by_aspect) ||
        !exclusive<&Change::to>(earlier, by_aspect)) {
      return std::unexpected(GroupRefusal{GroupRefusalKind::ambiguous});
    }
  }
  // The aspects new to the event go after its earlier ones, ascending among themselves.
  const auto first = static_cast<std::ptrdiff_t>(target.first_aspect);
  const auto middle = first + static_cast<std::ptrdiff_t>(target.aspect_count);
  for (const Change& change : by_aspect) {
    if (std::binary_search(event_aspects_.begin() + first, event_aspects_.begin() + middle,
                           change.aspect)) {
      continue;
    }
    event_aspects_.push_back(change.aspect);
    if (aspect_users_.size() <= change.aspect) aspect_users_.resize(change.aspect + 1);
    // The loader completes events in number order, so this insert is an append.
    auto& users = aspect_users_[change.aspect];
    users.insert(std::ranges::lower_bound(users, event), event);
  }
  // Both parts ascending: one merge keeps the event's aspects sorted. The first group, or one
  // that only adds higher aspects, needs none.
  const auto last = static_cast<std::ptrdiff_t>(event_aspects_.size());
  if (middle > first && middle < last && event_aspects_[middle] < event_aspects_[middle - 1]) {
    std::inplace_merge(event_aspects_.begin() + first, event_aspects_.begin() + middle,
                       event_aspects_.end());
  }
  target.aspect_count = event_aspects_.size() - target.first_aspect;
  changes_.insert(changes_.end(), group.begin(), group.end());
  group_bounds_.push_back(changes_.size());
  ++target.group_count;
  return {};
}

std::span<const EventId> MultilinearDescription::aspect_users(AspectIndex aspect) const {
  if (aspect >= aspect_users_.size()) return {};
  return aspect_users_[aspect];
}

std::vector<EventId> MultilinearDescription::related_events(EventId event) const {
  std::vector<EventId> related;
  for (const AspectIndex aspect : event_aspects(event)) {
    const auto users = aspect_users(aspect);
    related.insert(related.end(), users.begin(), users.end());
  }
  std::ranges::sort(related);
  const auto [first, last] = std::ranges::unique(related);
  related.erase(first, last);
  return related;
}

}  // namespace quillon
