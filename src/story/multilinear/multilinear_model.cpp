#include "story/multilinear/multilinear_model.hpp"

#include <algorithm>
#include <array>
#include <cassert>
#include <string_view>

namespace quillon {

namespace {

constexpr std::array<std::string_view, 2> kGroupErrorTexts = {
    "Only one change per aspect is allowed for each event",
    "Conflicting changes might cause ambiguous behavior",
};

const Change* change_on(const ChangeGroup& group, AspectIndex aspect) {
  const auto it = std::ranges::find(group, aspect, &Change::aspect);
  return it == group.end() ? nullptr : &*it;
}

// Whether `earlier` has a pair (a, x) that `added` lacks while `added` has a pair for a. As a
// group has one change per aspect, that is: some shared aspect with a different value.
template <AspectValue Change::*Side>
bool exclusive(const ChangeGroup& earlier, const ChangeGroup& added) {
  return std::ranges::any_of(earlier, [&](const Change& change) {
    const Change* other = change_on(added, change.aspect);
    return other != nullptr && other->*Side != change.*Side;
  });
}

}  // namespace

std::string GroupRefusal::message() const {
  return std::string(kGroupErrorTexts[static_cast<std::size_t>(kind)]);
}

bool matches_forward(const ChangeGroup& group, std::span<const AspectValue> values) {
  return std::ranges::all_of(group, [&](const Change& c) { return values[c.aspect] == c.from; });
}

bool matches_backward(const ChangeGroup& group, std::span<const AspectValue> values) {
  return std::ranges::all_of(group, [&](const Change& c) { return values[c.aspect] == c.to; });
}

EventId MultilinearDescription::add_event(std::vector<std::string> name) {
  events_.push_back(MultilinearEvent{.groups = {}, .aspects = {}, .name = std::move(name)});
  return events_.size() - 1;
}

std::expected<void, GroupRefusal> MultilinearDescription::add_group(EventId event,
                                                                    ChangeGroup group) {
  assert(!group.empty());
  for (std::size_t i = 0; i < group.size(); ++i) {
    for (std::size_t j = 0; j < i; ++j) {
      if (group[i].aspect == group[j].aspect) {
        return std::unexpected(GroupRefusal{GroupError::repeated_aspect});
      }
    }
  }
  MultilinearEvent& target = events_[event];
  for (const ChangeGroup& earlier : target.groups) {
    if (!exclusive<&Change::from>(earlier, group) || !exclusive<&Change::to>(earlier, group)) {
      return std::unexpected(GroupRefusal{GroupError::ambiguous});
    }
  }
  for (const Change& change : group) {
    const auto at = std::ranges::lower_bound(target.aspects, change.aspect);
    if (at != target.aspects.end() && *at == change.aspect) continue;
    target.aspects.insert(at, change.aspect);
    if (aspect_users_.size() <= change.aspect) aspect_users_.resize(change.aspect + 1);
    // The loader completes events in number order, so this insert is an append.
    auto& users = aspect_users_[change.aspect];
    users.insert(std::ranges::lower_bound(users, event), event);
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
