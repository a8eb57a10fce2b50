#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "story/multilinear/multilinear_model.hpp"
#include "story/multilinear/multilinear_state.hpp"

namespace quillon {
namespace {

// door: closed(0) open(1) locked(2); key: none(0) held(1); light: off(0) on(1).
struct DoorWorld {
  DoorWorld() {
    door = aspects().add("door", "closed");
    aspects().add_value(door, "open");
    aspects().add_value(door, "locked");
    key = aspects().add("key", "none");
    aspects().add_value(key, "held");
    light = aspects().add("light", "off");
    aspects().add_value(light, "on");
  }
  AspectTable& aspects() { return description.aspects(); }
  MultilinearDescription description;
  std::uint32_t door, key, light;  // as changes hold them
};

// A change from numbers of any width, as loops and generators count them.
Change change(std::size_t aspect, std::size_t from, std::size_t to) {
  return Change{.aspect = static_cast<std::uint32_t>(aspect),
                .from = static_cast<ChangeValue>(from),
                .to = static_cast<ChangeValue>(to)};
}

std::string refusal(const std::expected<void, GroupRefusal>& added) {
  return added ? "accepted" : added.error().message();
}

TEST(MultilinearModel, GroupsAreRefusedWhenTheyCouldMakeAnEventAmbiguous) {
  struct Case {
    const char* what;
    std::vector<ChangeGroup> earlier;
    ChangeGroup added;
    const char* expected;
  };
  const AspectIndex door = 0, key = 1, light = 2;
  const Case cases[] = {
      {"same aspect twice",
       {},
       {{door, 0, 1}, {door, 1, 0}},
       "Only one change per aspect is allowed for each event"},
      {"same aspect twice, not adjacent",
       {},
       {{door, 0, 1}, {key, 0, 1}, {door, 0, 0}},
       "Only one change per aspect is allowed for each event"},
      {"different starts, same end",
       {{{door, 0, 1}}},
       {{door, 2, 1}},
       "Conflicting changes might cause ambiguous behavior"},
      {"same start, different ends",
       {{{door, 0, 1}}},
       {{door, 0, 2}},
       "Conflicting changes might cause ambiguous behavior"},
      {"no shared aspect",
       {{{door, 0, 1}}},
       {{light, 0, 1}},
       "Conflicting changes might cause ambiguous behavior"},
      {"a toggle", {{{door, 0, 1}, {key, 1, 1}}}, {{door, 1, 0}, {key, 1, 1}}, "accepted"},
      {"toggle by paragraphs", {{{door, 0, 1}}}, {{door, 1, 0}}, "accepted"},
      {"differs in start on one aspect and end on another",
       {{{door, 0, 1}, {key, 0, 0}}},
       {{door, 0, 1}, {key, 1, 1}},
       "accepted"},
      // The added group must exclude every earlier one, not just the last.
      {"second earlier group clashes",
       {{{door, 0, 1}}, {{door, 1, 2}}},
       {{door, 2, 2}},
       "Conflicting changes might cause ambiguous behavior"},
      {"a repeated group",
       {{{door, 0, 1}}},
       {{door, 0, 1}},
       "Conflicting changes might cause ambiguous behavior"},
      // A pure condition on a further aspect does not separate the starts on door.
      {"extra condition only",
       {{{door, 0, 1}}},
       {{door, 0, 1}, {light, 1, 1}},
       "Conflicting changes might cause ambiguous behavior"},
  };
  for (const Case& c : cases) {
    DoorWorld world;
    const EventId event = world.description.add_event({"e"});
    for (const ChangeGroup& group : c.earlier) {
      ASSERT_TRUE(world.description.add_group(event, group)) << c.what;
    }
    EXPECT_EQ(refusal(world.description.add_group(event, c.added)), c.expected) << c.what;
    // A refused group leaves the event as it was.
    const std::size_t expected_groups = c.earlier.size() + (c.expected == std::string("accepted"));
    EXPECT_EQ(world.description.groups(event).size(), expected_groups) << c.what;
  }
}

TEST(MultilinearModel, CallAndRevertFollowTheFirstMatchingGroup) {
  DoorWorld world;
  auto& d = world.description;
  const EventId open_door = d.add_event({"open"});
  ASSERT_TRUE(d.add_group(open_door, ChangeGroup{{world.door, 0, 1}}));
  const EventId toggle_light = d.add_event({"light"});
  ASSERT_TRUE(d.add_group(toggle_light, ChangeGroup{{world.light, 0, 1}}));
  ASSERT_TRUE(d.add_group(toggle_light, ChangeGroup{{world.light, 1, 0}}));
  const EventId unlock = d.add_event({"unlock"});
  ASSERT_TRUE(d.add_group(unlock, ChangeGroup{{world.door, 2, 0}, {world.key, 1, 1}}));

  auto state = MultilinearState::from_values(d, {0, 0, 0});
  EXPECT_EQ(state.callable().list(), (std::vector<EventId>{open_door, toggle_light}));
  EXPECT_EQ(state.revertable().list(), (std::vector<EventId>{toggle_light}));

  state.call(d, open_door);
  EXPECT_EQ(state.values(), (std::vector<AspectValue>{1, 0, 0}));
  EXPECT_EQ(state.callable().list(), (std::vector<EventId>{toggle_light}));
  EXPECT_EQ(state.revertable().list(), (std::vector<EventId>{open_door, toggle_light}));

  // The light toggles whichever way it is; the door does not care.
  state.call(d, toggle_light);
  EXPECT_EQ(state.values(), (std::vector<AspectValue>{1, 0, 1}));
  state.call(d, toggle_light);
  EXPECT_EQ(state.values(), (std::vector<AspectValue>{1, 0, 0}));

  state.revert(d, open_door);
  EXPECT_EQ(state.values(), (std::vector<AspectValue>{0, 0, 0}));
  EXPECT_EQ(state.callable().list(), (std::vector<EventId>{open_door, toggle_light}));

  // Locked with the key held: only unlocking is open forward; it is revertable once done.
  auto locked = MultilinearState::from_values(d, {2, 1, 0});
  EXPECT_EQ(locked.callable().list(), (std::vector<EventId>{toggle_light, unlock}));
  locked.call(d, unlock);
  EXPECT_EQ(locked.values(), (std::vector<AspectValue>{0, 1, 0}));
  EXPECT_EQ(locked.callable().list(), (std::vector<EventId>{open_door, toggle_light}));
  EXPECT_EQ(locked.revertable().list(), (std::vector<EventId>{toggle_light, unlock}));
}

TEST(MultilinearModel, ValuesMatchingNoGroupLeaveNothingOpen) {
  DoorWorld world;
  auto& d = world.description;
  ASSERT_TRUE(d.add_group(d.add_event({"open"}), ChangeGroup{{world.door, 0, 1}}));
  auto state = MultilinearState::from_values(d, {7, 0, 0});
  EXPECT_TRUE(state.callable().list().empty());
  EXPECT_TRUE(state.revertable().list().empty());
  // A save file can name the event whose dialog is being read together with values that do
  // not fit it; leaving that dialog backwards then reverts nothing, and calling it neither.
  state.revert(d, 0);
  state.call(d, 0);
  EXPECT_EQ(state.values(), (std::vector<AspectValue>{7, 0, 0}));
  EXPECT_TRUE(state.revertable().list().empty());
}

// A step re-tests the users of the values it moves: not every event on the same aspect, and
// nothing for an aspect a group only tests.
TEST(MultilinearModel, AffectedEventsUseAMovedValue) {
  DoorWorld world;
  auto& d = world.description;
  const EventId a = d.add_event({"a"});
  ASSERT_TRUE(d.add_group(a, ChangeGroup{{world.door, 0, 1}}));
  const EventId b = d.add_event({"b"});
  ASSERT_TRUE(d.add_group(b, ChangeGroup{{world.light, 0, 1}}));
  const EventId c = d.add_event({"c"});
  ASSERT_TRUE(d.add_group(c, ChangeGroup{{world.door, 1, 2}, {world.key, 0, 0}}));
  const EventId e = d.add_event({"e"});
  ASSERT_TRUE(d.add_group(e, ChangeGroup{{world.key, 0, 1}}));
  const EventId f = d.add_event({"f"});
  ASSERT_TRUE(d.add_group(f, ChangeGroup{{world.door, 2, 2}}));
  const auto affected = [&](EventId event) { return d.events_affected(d.groups(event)[0]); };
  EXPECT_EQ(affected(a), (std::vector<EventId>{a, c}));  // f tests door, but not 0 or 1
  EXPECT_EQ(affected(b), (std::vector<EventId>{b}));
  EXPECT_EQ(affected(c), (std::vector<EventId>{a, c, f}));  // key does not move
  EXPECT_EQ(affected(e), (std::vector<EventId>{c, e}));
  EXPECT_EQ(affected(f), (std::vector<EventId>{}));
}

// Two aspects of many values, each a chain of steps v -> v + 1 added side by side: a step is
// affected by the steps before and after it on its own aspect only, however many values the
// aspect has (past the first few, a value's users are found another way).
TEST(MultilinearModel, AffectedEventsAlongLongChains) {
  constexpr std::size_t kValues = 12;
  MultilinearDescription d;
  for (const AspectIndex aspect : {d.aspects().add("left", "0"), d.aspects().add("right", "0")}) {
    for (std::size_t v = 1; v < kValues; ++v) d.aspects().add_value(aspect, std::to_string(v));
  }
  // Step v of aspect a is event 2 * v + a.
  for (std::size_t v = 0; v + 1 < kValues; ++v) {
    for (const AspectIndex aspect : {AspectIndex{0}, AspectIndex{1}}) {
      const EventId event = d.add_event({std::to_string(aspect), std::to_string(v)});
      ASSERT_TRUE(d.add_group(event, ChangeGroup{change(aspect, v, v + 1)}));
    }
  }
  for (std::size_t v = 0; v + 1 < kValues; ++v) {
    for (const AspectIndex aspect : {AspectIndex{0}, AspectIndex{1}}) {
      std::vector<EventId> expected;
      if (v > 0) expected.push_back(2 * (v - 1) + aspect);
      expected.push_back(2 * v + aspect);
      if (v + 2 < kValues) expected.push_back(2 * (v + 1) + aspect);
      EXPECT_EQ(d.events_affected(d.groups(2 * v + aspect)[0]), expected)
          << "aspect " << aspect << " step " << v;
    }
  }
  // A value no event uses, of an aspect added after the last event: no users at all.
  const AspectIndex unused = d.aspects().add("unused", "0");
  for (std::size_t v = 1; v < kValues; ++v) d.aspects().add_value(unused, std::to_string(v));
  for (const AspectValue to : {AspectValue{1}, AspectValue{kValues - 1}}) {
    EXPECT_EQ(d.events_affected(ChangeGroup{change(unused, 0, to)}), std::vector<EventId>{});
  }
}

// After any walk of calls and reverts of offered events, the kept sets equal a full re-test.
TEST(MultilinearModel, IncrementalSetsEqualAFullRetest) {
  std::mt19937 random(20240611);
  for (int story = 0; story < 40; ++story) {
    MultilinearDescription d;
    const std::size_t aspect_count = 2 + random() % 6;
    for (std::size_t a = 0; a < aspect_count; ++a) {
      d.aspects().add("a" + std::to_string(a), "0");
      for (int v = 1; v < 3; ++v) d.aspects().add_value(a, std::to_string(v));
    }
    const std::size_t event_count = 1 + random() % 30;
    for (std::size_t i = 0; i < event_count; ++i) {
      const EventId event = d.add_event({"e" + std::to_string(i)});
      for (int tries = 0; tries < 4; ++tries) {
        ChangeGroup group;
        for (std::size_t a = 0; a < aspect_count; ++a) {
          if (random() % 3 == 0) {
            // From before to, so the generator draws the cases it always has.
            const std::size_t from = random() % 3;
            group.push_back(change(a, from, random() % 3));
          }
        }
        if (group.empty()) group.push_back(change(random() % aspect_count, 0, 1));
        (void)d.add_group(event, group);  // refusals just leave fewer groups
      }
    }
    auto state = MultilinearState::from_values(d, std::vector<AspectValue>(aspect_count, 0));
    for (int step = 0; step < 200; ++step) {
      const auto forward = state.callable().list();
      const auto backward = state.revertable().list();
      if (forward.empty() && backward.empty()) break;
      const bool call = backward.empty() || (!forward.empty() && random() % 2 == 0);
      const auto& choices = call ? forward : backward;
      const EventId event = choices[random() % choices.size()];
      if (call) {
        state.call(d, event);
      } else {
        state.revert(d, event);
      }
      const auto fresh = MultilinearState::from_values(d, state.values());
      ASSERT_EQ(state.callable(), fresh.callable()) << "story " << story << " step " << step;
      ASSERT_EQ(state.revertable(), fresh.revertable()) << "story " << story << " step " << step;
    }
  }
}

// An event over a great many aspects, declared in descending order and with a repeat far from
// its first occurrence: the repeat is found, the event's aspects come out ascending, and a call
// and a revert re-test the event once, not once per aspect.
TEST(MultilinearModel, EventsOverManyAspects) {
  constexpr std::size_t kAspects = 100000;
  MultilinearDescription d;
  for (std::size_t a = 0; a < kAspects; ++a) {
    d.aspects().add("a" + std::to_string(a), "off");
    d.aspects().add_value(a, "on");
  }
  ChangeGroup group;
  for (std::size_t a = kAspects; a-- > 0;) group.push_back(change(a, 0, 1));
  const EventId wide = d.add_event({"wide"});
  ChangeGroup repeated = group;
  repeated.push_back({kAspects / 2, 1, 0});
  EXPECT_EQ(refusal(d.add_group(wide, repeated)),
            "Only one change per aspect is allowed for each event");
  EXPECT_EQ(refusal(d.add_group(wide, group)), "accepted");
  const EventId last = d.add_event({"last"});
  EXPECT_EQ(refusal(d.add_group(last, ChangeGroup{{kAspects - 1, 1, 1}})), "accepted");

  std::vector<AspectIndex> ascending(kAspects);
  for (std::size_t a = 0; a < kAspects; ++a) ascending[a] = a;
  EXPECT_TRUE(std::ranges::equal(d.event_aspects(wide), ascending));
  EXPECT_EQ(d.events_affected(d.groups(wide)[0]), (std::vector<EventId>{wide, last}));

  auto state = MultilinearState::from_values(d, std::vector<AspectValue>(kAspects, 0));
  EXPECT_EQ(state.callable().list(), (std::vector<EventId>{wide}));
  state.call(d, wide);
  EXPECT_EQ(state.values(), std::vector<AspectValue>(kAspects, 1));
  EXPECT_EQ(state.callable().list(), (std::vector<EventId>{last}));
  EXPECT_EQ(state.revertable().list(), (std::vector<EventId>{wide, last}));
  state.revert(d, wide);
  EXPECT_EQ(state.values(), std::vector<AspectValue>(kAspects, 0));
  EXPECT_EQ(state.callable().list(), (std::vector<EventId>{wide}));
}

}  // namespace
}  // namespace quillon
