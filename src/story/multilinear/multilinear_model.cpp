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
template <ChangeValue Change::*Side>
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
  // is compared, without testing every pair of changes. Most groups come sorted, a single change
  // always; the others are sorted in a copy.
  const auto ascending = [](const Change& a, const Change& b) { return a.aspect < b.aspect; };
  std::vector<Change> sorted;
  std::span<const Change> by_aspect = group;
  if (!std::ranges::is_sorted(group, ascending)) {
    sorted.assign(group.begin(), group.end());
    std::ranges::sort(sorted, ascending);
    by_aspect = sorted;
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
  }
  for (const Change& change : group) {
    add_user(change.aspect, change.from, event);
    // A condition keeps its value: the event is that value's user already.
    if (change.to != change.from) add_user(change.aspect, change.to, event);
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

void MultilinearDescription::add_user(AspectIndex aspect, AspectValue value, EventId event) {
  UserList& list = list_of(aspect, value);
  // Events take groups in number order, so an event already among the users is the last.
  if (list.last != kNoUser && users_[list.last].event == event) return;
  assert(users_.size() < kNoUser && event < kNoUser);
  const auto added = static_cast<std::uint32_t>(users_.size());
  users_.push_back(ValueUser{.event = static_cast<std::uint32_t>(event), .next = kNoUser});
  if (list.first == kNoUser) {
    list.first = added;
  } else {
    users_[list.last].next = added;
  }
  list.last = added;
}

std::uint32_t MultilinearDescription::value_tag(AspectIndex aspect, AspectValue value) {
  std::uint64_t h = (aspect + 1) * 0x9E3779B97F4A7C15ULL ^ value * 0xC4CEB9FE1A85EC53ULL;
  h ^= h >> 29;
  return static_cast<std::uint32_t>(h ^ (h >> 32));
}

MultilinearDescription::UserList& MultilinearDescription::list_of(AspectIndex aspect,
                                                                  AspectValue value) {
  if (value < kListedValues) {
    const std::size_t at = aspect * kListedValues + value;
    // Aspects come mostly in number order: the lists grow by doubling like any vector.
    if (at >= listed_users_.size()) listed_users_.resize((aspect + 1) * kListedValues);
    return listed_users_[at];
  }
  const std::uint32_t tag = value_tag(aspect, value);
  const auto position = static_cast<std::uint32_t>(more_users_.size());
  const auto [slot, added] =
      more_users_index_.insert(PositionSlot{tag, position}, [&](const PositionSlot& candidate) {
        const MoreUsers& users = more_users_[candidate.position];
        return candidate.tag == tag && users.aspect == aspect && users.value == value;
      });
  if (added) more_users_.push_back(MoreUsers{.aspect = aspect, .value = value, .list = {}});
  return more_users_[slot.position].list;
}

const MultilinearDescription::UserList* MultilinearDescription::find_users(
    AspectIndex aspect, AspectValue value) const {
  if (value < kListedValues) {
    const std::size_t at = aspect * kListedValues + value;
    return at < listed_users_.size() ? &listed_users_[at] : nullptr;
  }
  const std::uint32_t tag = value_tag(aspect, value);
  const PositionSlot* slot = more_users_index_.find(tag, [&](const PositionSlot& candidate) {
    const MoreUsers& users = more_users_[candidate.position];
    return candidate.tag == tag && users.aspect == aspect && users.value == value;
  });
  return slot == nullptr ? nullptr : &more_users_[slot->position].list;
}

std::vector<EventId> MultilinearDescription::events_affected(std::span<const Change> group) const {
  std::vector<EventId> affected;
  const auto visit = [&](AspectIndex aspect, AspectValue value) {
    const UserList* found = find_users(aspect, value);
    if (found == nullptr) return;
    for (std::uint32_t u = found->first; u != kNoUser; u = users_[u].next) {
      affected.push_back(users_[u].event);
    }
  };
  for (const Change& change : group) {
    if (change.from == change.to) continue;
    visit(change.aspect, change.from);
    visit(change.aspect, change.to);
  }
  // An event reached through several values is re-tested once: one over k moved aspects would
  // otherwise cost k tests of k changes on every call.
  std::ranges::sort(affected);
  const auto [first, last] = std::ranges::unique(affected);
  affected.erase(first, last);
  return affected;
}

}  // namespace quillon
