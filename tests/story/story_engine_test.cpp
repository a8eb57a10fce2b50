/*
 * Checks the parts of story handling that do not depend on one kind of story: the little-endian
 * numbers that records are made of, the texts of load errors, and the choice of events that can be
 * offered to the reader. Each test works on values in memory, without any files.
 */
#include "story/story_engine.hpp"

#include <gtest/gtest.h>

#include "dialog/dialog_loader.hpp"

namespace quillon {
namespace {

// The two numbers are written back to back without padding, 4 + 8 = 12 bytes, lowest byte first,
// and must be read in the order they were written.
TEST(RecordBytes, LittleEndianRoundTrip) {
  BufferSink sink;
  ASSERT_TRUE(write_u32(sink, 0x04030201u).has_value());
  ASSERT_TRUE(write_u64(sink, 0x0c0b0a0908070605ull).has_value());
  EXPECT_EQ(sink.bytes, std::string("\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b\x0c", 12));

  const std::string data = sink.bytes + "tail";
  ByteSource source(data);
  EXPECT_EQ(source.read_u32().value(), 0x04030201u);
  EXPECT_EQ(source.read_u64().value(), 0x0c0b0a0908070605ull);
  // What follows the record is left for the next reader.
  EXPECT_EQ(source.rest(), "tail");

  // Running short is an error that takes nothing.
  auto short_read = source.read_u64();
  ASSERT_FALSE(short_read.has_value());
  EXPECT_EQ(short_read.error().message(), "failed to fill whole buffer");
  EXPECT_EQ(source.rest(), "tail");
  // The four bytes that were too few for a 64-bit number are still there for a 32-bit one: "t"
  // (0x74) is the lowest byte and "l" (0x6c) the highest. After that the source is empty and the
  // next read fails.
  EXPECT_EQ(source.read_u32().value(), 0x6c696174u);
  EXPECT_FALSE(source.read_u32().has_value());
}

// The same dialog error gets a prefix or none depending on how it is wrapped, but an error in a
// setting's value takes its own kind and text either way.
TEST(StoryLoadError, DisplayTextPerKind) {
  const DialogError open{DialogErrorKind::open_failed, "story/a.pk", "No such file or directory",
                         std::nullopt};
  const DialogError value{DialogErrorKind::setting_value, "", "",
                          SceneValueError{SceneValueErrorKind::color, "#fff", {}}};
  struct Case {
    StoryLoadError error;
    StoryLoadErrorKind kind;
    std::string text;
  };
  const Case cases[] = {
      {StoryLoadError::io("No such file or directory"), StoryLoadErrorKind::io,
       "IO error: No such file or directory"},
      {StoryLoadError(open), StoryLoadErrorKind::dialog,
       "Dialog parsing error: Error while opening story file story/a.pk: No such file or "
       "directory"},
      {StoryLoadError::plain(open), StoryLoadErrorKind::plain,
       "Error while opening story file story/a.pk: No such file or directory"},
      {StoryLoadError::multilinear("Unknown aspect x"), StoryLoadErrorKind::multilinear,
       "Multilinear parsing error: Unknown aspect x"},
      // A bad scene value stops the program with its own text, whichever loader met it.
      {StoryLoadError(value), StoryLoadErrorKind::setting_value, "Color '#fff' does not exist"},
      {StoryLoadError::plain(value), StoryLoadErrorKind::setting_value,
       "Color '#fff' does not exist"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.error.kind(), c.kind) << c.text;
    EXPECT_EQ(c.error.message(), c.text);
  }
}

TEST(CandidateEvents, KeepsEngineOrderAndOnlyDialogsWithBlocks) {
  EventDialogs dialogs;
  dialogs[1].blocks.push_back(DialogBlock{.name = "Ann", .lines = {}, .trailing_changes = {}});
  dialogs[2] = DialogScript{};  // no blocks: never offered
  dialogs[5].blocks.push_back(DialogBlock{});
  // Event 2 has no blocks and event 4 no dialog at all, so both drop out. The rest keep the order
  // of the list, 5 before 1, not that of the map.
  EXPECT_EQ(candidate_events({5, 2, 4, 1}, dialogs), (std::vector<EventId>{5, 1}));
  EXPECT_EQ(candidate_events({2, 3}, dialogs), std::vector<EventId>{});
}

}  // namespace
}  // namespace quillon
