/*
 * Tests a story engine whose state is one value index per aspect, from a fresh story through
 * calling and reverting events to saving and loading. Every test uses the same small description,
 * so all event and aspect numbers in the expectations refer to it. A record is a 32-bit count
 * followed by that many 64-bit values; reading one yields a new story or an error.
 */
#include <gtest/gtest.h>

#include "story/multilinear/description_file.hpp"
#include "story/multilinear/multilinear_story.hpp"
#include "support/little_endian.hpp"

namespace quillon {
namespace {

using test_support::le32;
using test_support::le32_words;
using test_support::le64;

// door: "" closed open; light: "" on; mood (untouched by events): "".
MultilinearStory door_story() {
  // Events and aspects are numbered in order of appearance: Enter 0, Open 1, Light 2, Calm 3; door
  // 0, light 1, mood 2. Values are numbered per aspect with "" as 0, so for door closed is 1 and
  // open is 2.
  auto d = std::make_shared<MultilinearDescription>();
  const auto parsed = parse_description(
      "# Enter\ndoor: > closed\n# Open\ndoor: closed > open\n# Light\nlight: > on\n\nlight: on > \n"
      "# Calm\nmood:\n",
      "f.mld", {}, *d);
  EXPECT_TRUE(parsed) << parsed.error().message();
  return MultilinearStory(std::move(d));
}

std::string record_of(const MultilinearStory& story) {
  BufferSink sink;
  EXPECT_TRUE(story.write_record(sink));
  return sink.bytes;
}

TEST(MultilinearStory, FreshStateAndEngineOperations) {
  MultilinearStory story = door_story();
  EXPECT_EQ(story.aspect_values(), (std::vector<AspectValue>{0, 0, 0}));
  // Calm is a pure condition on the start value: callable and revertable at once.
  EXPECT_EQ(story.callable_events(), (std::vector<EventId>{0, 2, 3}));
  // Light has the alternatives "" > on and on > "", so at value 0 it can be called through the
  // first and reverted through the second. Enter is missing because it ends at closed, which door
  // has not reached.
  EXPECT_EQ(story.revertable_events(), (std::vector<EventId>{2, 3}));
  story.call_event(0);
  story.call_event(1);
  EXPECT_EQ(story.aspect_values(), (std::vector<AspectValue>{2, 0, 0}));
  EXPECT_EQ(story.callable_events(), (std::vector<EventId>{2, 3}));
  EXPECT_EQ(story.revertable_events(), (std::vector<EventId>{1, 2, 3}));
  story.revert_event(1);
  EXPECT_EQ(story.aspect_values(), (std::vector<AspectValue>{1, 0, 0}));
}

TEST(MultilinearStory, RecordsRoundTripIntoAFreshStory) {
  MultilinearStory played = door_story();
  played.call_event(0);
  played.call_event(1);
  played.call_event(2);
  const std::string record = record_of(played);
  // Door stands at open (2), light at on (1) and mood at its start value (0).
  EXPECT_EQ(record, le32(3) + le64(2) + le64(1) + le64(0));

  const MultilinearStory fresh = door_story();
  const std::string tail = "player record";
  const std::string bytes = record + tail;
  ByteSource source(bytes);
  const auto loaded = fresh.read_record(source);
  ASSERT_TRUE(loaded);
  EXPECT_EQ(source.rest(), tail);
  EXPECT_EQ(loaded->aspect_values(), played.aspect_values());
  EXPECT_EQ(loaded->callable_events(), played.callable_events());
  EXPECT_EQ(loaded->revertable_events(), played.revertable_events());
  // The story it was read on is untouched.
  EXPECT_EQ(fresh.aspect_values(), (std::vector<AspectValue>{0, 0, 0}));
}

TEST(MultilinearStory, RecordsThatCannotBeUsed) {
  const MultilinearStory story = door_story();
  struct Case {
    const char* what;
    std::string bytes;
    const char* outcome;  // "rejected", a read error's text, or "ok"
  };
  // Too few bytes give a read error; a complete record with fewer than three values is rejected.
  // Extra values are consumed and dropped: the 9 in the last case appears nowhere in the loaded
  // story.
  const Case cases[] = {
      {"empty", "", "failed to fill whole buffer"},
      {"short count", std::string("\x03\x00", 2), "failed to fill whole buffer"},
      {"short values", le32(3) + le64(1) + le64(0), "failed to fill whole buffer"},
      {"truncated value", le32(3) + le64(1) + le64(0) + std::string(7, '\0'),
       "failed to fill whole buffer"},
      {"huge count", le32(0xffffffff) + le64(0), "failed to fill whole buffer"},
      {"fewer values than aspects", le32(2) + le64(1) + le64(0), "rejected"},
      {"no values", le32(0), "rejected"},
      {"more values than aspects", le32(4) + le64(1) + le64(1) + le64(0) + le64(9), "ok"},
  };
  for (const Case& c : cases) {
    ByteSource source(c.bytes);
    const auto loaded = story.read_record(source);
    std::string outcome = "ok";
    if (!loaded) {
      outcome = std::holds_alternative<RecordRejected>(loaded.error())
                    ? "rejected"
                    : std::get<ReadError>(loaded.error()).message();
      // Nothing is consumed by a failed read.
      EXPECT_EQ(source.rest().size(), c.bytes.size()) << c.what;
    } else {
      EXPECT_TRUE(source.rest().empty()) << c.what;
      EXPECT_EQ(loaded->aspect_values(), (std::vector<AspectValue>{1, 1, 0})) << c.what;
      EXPECT_EQ(loaded->callable_events(), (std::vector<EventId>{1, 2, 3})) << c.what;
      EXPECT_EQ(loaded->revertable_events(), (std::vector<EventId>{0, 2, 3})) << c.what;
    }
    EXPECT_EQ(outcome, c.outcome) << c.what;
  }
}

// An index past the end of a value list still loads and is kept as it is, but it matches no
// event's condition. Even Calm drops out, because it needs mood at 0 and the record says 4.
// Writing the story gives back the same bytes.
TEST(MultilinearStory, ValuesOutsideTheValueListsLeaveTheStoryWithoutEvents) {
  const MultilinearStory story = door_story();
  const std::string bytes = le32(3) + le64(17) + le64(5) + le64(4);
  ByteSource source(bytes);
  const auto loaded = story.read_record(source);
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->aspect_values(), (std::vector<AspectValue>{17, 5, 4}));
  EXPECT_TRUE(loaded->callable_events().empty());
  EXPECT_TRUE(loaded->revertable_events().empty());
  EXPECT_EQ(record_of(*loaded), bytes);
}

}  // namespace
}  // namespace quillon
