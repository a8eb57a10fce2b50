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
bool exclusive(const ChangeGroup& earlier, std::span<const Change> added) {
  return std::ranges::any_of(earlier, [&](const Change& change) {
    const Change* other = change_on(added, change.aspect);
    return other != nullptr && other->*Side != change.*Side;
  });
}

}  // namespace

std::string GroupRefusal::message() const {
  return std::string(kGroupErrorTexts[static_cast<std::size_t>(kind)].text);
}

bool matches_forward(const ChangeGroup& group, std::span<const AspectValue> values) {
  return std::ranges::all_of(group, [&](const Change& c) { return values[c.aspect] == c.from; });
}

bool matches_backward(const ChangeGroup& group, std::span<const AspectValue> values) {
  return std::ranges::all_of(group, [&](const Change& c) { return values[c.aspect] == c.to; });
}

EventId MultilinearDescription::add_event(std::vector<std::string> name, std::size_t group_count) {
  MultilinearEvent& added =
      events_.emplace_back(MultilinearEvent{.groups = {}, .aspects = {}, .name = std::move(name)});
  added.groups.reserve(group_count);
  return events_.size() - 1;
}

std::expected<void, GroupRefusal> MultilinearDescription::add_group(EventId event,
                                                                    ChangeGroup group) {
  assert(!group.empty());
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
    large = group;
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
  for (const ChangeGroup& earlier : target.groups) {
    if (!exclusive<&Change::from>(earlier, by_aspect) ||
        !exclusive<&Change::to>(earlier, by_aspect)) {
      return std::unexpected(GroupRefusal{GroupRefusalKind::ambiguous});
    }
  }
  // The aspects new to the event go after its earlier ones, ascending among themselves.
  const auto middle = static_cast<std::ptrdiff_t>(target.aspects.size());
  if (middle == 0) target.aspects.reserve(by_aspect.size());
  for (const Change& change : by_aspect) {
    if (std::ranges::binary_search(target.aspects.begin(), target.aspects.begin() + middle,
                                   change.aspect)) {
      continue;
    }
    target.aspects.push_back(change.aspect);
    if (aspect_users_.size() <= change.aspect) aspect_users_.resize(change.aspect + 1);
    // The loader completes events in number order, so this insert is an append.
    auto& users = aspect_users_[change.aspect];
    users.insert(std::ranges::lower_bound(users, event), event);
  }
  // Both parts ascending: one merge keeps the event's aspects sorted. The first group, or one
  // that only adds higher aspects, needs none.
  if (middle > 0 && middle < static_cast<std::ptrdiff_t>(target.aspects.size()) &&
      target.aspects[middle] < target.aspects[middle - 1]) {
    std::inplace_merge(target.aspects.begin(), target.aspects.begin() + middle,
                       target.aspects.end());
  }
  target.groups.push_back(std::move(group));
  return {};
}

std::span<const EventId> MultilinearDescription::aspect_users(AspectIndex aspect) const {
  if (aspect >= aspect_users_.size()) return {};
  return aspect_users_[aspect];
}

std::vector<EventId> MultilinearDescription::related_events(EventId event) const {
  std::vector<EventId> related;
  for (const AspectIndex aspect : events_[event].aspects) {
    const auto users = aspect_users(aspect);
    related.insert(related.end(), users.begin(), users.end());
  }
  std::ranges::sort(related);
  const auto [first, last] = std::ranges::unique(related);
  related.erase(first, last);
  return related;
}

}  // namespace quillon
