/*
 * Checks a story that plays its dialogs one after another, with a position as its progress, and
 * the two loaders that build it from a directory walk or from an order file. The engine tests step
 * the position directly and pass it through byte records. The loader tests start from one small
 * tree of story files in a temporary directory, and most compare the loaded result as a list of
 * first lines, which shows both the order of play and any repeats.
 */
#include "story/ordered_story.hpp"

#include <gtest/gtest.h>

#include "dialog/dialog_loader.hpp"
#include "support/first_line.hpp"
#include "support/temp_dir.hpp"

namespace quillon {
namespace {

using Events = std::vector<EventId>;

// At position p the callable event is p and the revertable one p - 1. With two dialogs, position 0
// has nothing to revert and position 2 nothing to call; reverting event 1 from there brings the
// position back to 1.
TEST(OrderedStory, StepsThroughThePositions) {
  OrderedStory story(2);
  EXPECT_EQ(story.callable_events(), Events{0});
  EXPECT_EQ(story.revertable_events(), Events{});
  story.call_event(0);
  EXPECT_EQ(story.callable_events(), Events{1});
  EXPECT_EQ(story.revertable_events(), Events{0});
  story.call_event(1);
  EXPECT_EQ(story.callable_events(), Events{});
  EXPECT_EQ(story.revertable_events(), Events{1});
  story.revert_event(1);
  EXPECT_EQ(story.position(), 1u);
  EXPECT_EQ(OrderedStory(0).callable_events(), Events{});
}

// The record is the position alone, as eight little-endian bytes. The count is not stored: it
// comes from the engine that reads the record, here 3. Reading returns a new story and leaves the
// one it is called on as it was.
TEST(OrderedStory, RecordsRoundTripAndPositionsAreUnchecked) {
  OrderedStory story(3);
  story.call_event(0);
  story.call_event(1);
  BufferSink sink;
  ASSERT_TRUE(story.write_record(sink).has_value());
  // The length is given because the text holds zero bytes; without it the string would end after
  // the first byte.
  EXPECT_EQ(sink.bytes, std::string("\x02\0\0\0\0\0\0\0", 8));

  const std::string saved = sink.bytes + "player";
  ByteSource source(saved);
  auto loaded = OrderedStory(3).read_record(source);
  ASSERT_TRUE(loaded.has_value());
  EXPECT_EQ(loaded->position(), 2u);
  EXPECT_EQ(loaded->count(), 3u);
  EXPECT_EQ(source.rest(), "player");

  // Past the last dialog: loads, and nothing is callable.
  const std::string past("\x09\0\0\0\0\0\0\0", 8);
  ByteSource past_source(past);
  auto beyond = story.read_record(past_source);
  ASSERT_TRUE(beyond.has_value());
  // Position 9 is kept although the story has three dialogs. Nothing is callable, yet the event
  // before it, 8, is still offered for reverting.
  EXPECT_EQ(beyond->position(), 9u);
  EXPECT_EQ(beyond->callable_events(), Events{});
  EXPECT_EQ(beyond->revertable_events(), Events{8});

  // One byte short of the eight that a position takes.
  ByteSource short_source(std::string_view("\x01\0\0\0\0\0\0", 7));
  auto short_record = story.read_record(short_source);
  ASSERT_FALSE(short_record.has_value());
  EXPECT_EQ(std::get<ReadError>(short_record.error()).message(), "failed to fill whole buffer");
  EXPECT_EQ(story.position(), 2u);
  EXPECT_EQ(short_source.rest().size(), 7u) << "a failed read takes no bytes";
}

// The first line of every dialog, in event order.
std::vector<std::string> first_lines(const LoadedStory<OrderedStory>& loaded) {
  std::vector<std::string> lines;
  EventId expected = 0;
  for (const auto& [event, dialog] : loaded.event_dialogs) {
    // Event numbers must run from 0 without gaps, so that the count checked below matches both the
    // dialogs and the positions.
    EXPECT_EQ(event, expected++);
    lines.push_back(test_support::first_line(dialog));
  }
  EXPECT_EQ(loaded.engine.count(), lines.size());
  EXPECT_EQ(loaded.engine.position(), 0u);
  EXPECT_TRUE(loaded.aspect_list.empty());
  return lines;
}

// The tree shared by the loader tests. The line in b.pk before its first header forms a dialog of
// its own, so that file gives two, b1 and b2. The text file is there to be passed over.
class OrderedLoaders : public ::testing::Test {
 protected:
  OrderedLoaders() {
    dir.write("story/b.pk", "Ann: b1\n# Next\nAnn: b2\n");
    dir.write("story/a/c.pk", "Ben: c\n");
    dir.write("story/notes.txt", "Ann: never\n");
    story = dir.path() + "/story";
  }

  test_support::TempDir dir;
  std::string story;
  SettingsRegistry registry;
  CollectedDiagnostics diagnostics;
};

TEST_F(OrderedLoaders, PlainPlaysEveryDialogInWalkOrder) {
  auto loaded = load_plain_story({.story = story}, registry, diagnostics);
  ASSERT_TRUE(loaded.has_value()) << loaded.error().message();
  // The directory a comes before b.pk, so c is event 0, and the dialogs of b.pk follow as events 1
  // and 2.
  EXPECT_EQ(first_lines(*loaded), (std::vector<std::string>{"c", "b1", "b2"}));

  // A story path that is neither a directory nor a pk file is an empty story.
  auto none = load_plain_story({.story = dir.path() + "/missing"}, registry, diagnostics);
  ASSERT_TRUE(none.has_value());
  EXPECT_EQ(none->engine.count(), 0u);
}

// One bad file fails the whole load, though the others are good. The message carries no "Dialog
// parsing error: " in front, unlike that of the order file loader.
TEST_F(OrderedLoaders, PlainReportsTheDialogErrorAlone) {
  dir.write("story/z.pk", "## Deep\n");
  auto loaded = load_plain_story({.story = story}, registry, diagnostics);
  ASSERT_FALSE(loaded.has_value());
  EXPECT_EQ(loaded.error().message(), "Subheader found without a matching header");
}

TEST_F(OrderedLoaders, OrderFilePlaysItsLinesInOrder) {
  const std::string text = std::string("  b.pk  \n") +       // trimmed
                           "\n" + "a\r\n" +                  // a directory, CRLF line end
                           "missing\n" +                     // neither pk nor there: nothing
                           "notes.txt\n" +                   // not a dialog file: nothing
                           " \t \n" + story + "/a/c.pk\n" +  // absolute
                           "b.pk";                           // listed again, no final line feed
  const std::string order = dir.write("story.order", text);
  auto loaded = load_ordered_story({.order = order, .story = story}, registry, diagnostics);
  ASSERT_TRUE(loaded.has_value()) << loaded.error().message();
  // The first b.pk gives b1 and b2, the directory a gives c, the absolute path c again, and the
  // last line b1 and b2 once more. A dialog listed twice gets an event for each time, six in all.
  EXPECT_EQ(first_lines(*loaded), (std::vector<std::string>{"b1", "b2", "c", "c", "b1", "b2"}));
  EXPECT_TRUE(diagnostics.lines.empty());
}

// A missing path that ends in .pk is an error, while other missing paths are passed over.
TEST_F(OrderedLoaders, OrderFileErrors) {
  struct Case {
    const char* what;
    std::string order_text;  // nothing: no order file at all
    std::string error;
  };
  const Case cases[] = {
      {"no order file", "", "IO error: No such file or directory"},
      {"missing pk", "b.pk\nmissing.pk\n",
       "Dialog parsing error: Error while opening story file " + story +
           "/missing.pk: No such file or directory"},
      {"invalid UTF-8", "b.pk\n\xff\n", "IO error: @: line 2 is not valid UTF-8"},
      // The earlier line's dialog error comes first.
      {"dialog error before bad text", "missing.pk\n\xff\n",
       "Dialog parsing error: Error while opening story file " + story +
           "/missing.pk: No such file or directory"},
  };
  for (const Case& c : cases) {
    const std::string path =
        c.order_text.empty() ? dir.path() + "/none.order" : dir.write("story.order", c.order_text);
    auto loaded = load_ordered_story({.order = path, .story = story}, registry, diagnostics);
    ASSERT_FALSE(loaded.has_value()) << c.what;
    std::string expected = c.error;
    // The @ in an expected text stands for the path of the order file, which is known only once
    // the case runs.
    if (auto at = expected.find('@'); at != std::string::npos) expected.replace(at, 1, path);
    EXPECT_EQ(loaded.error().message(), expected) << c.what;
  }
}

// The parser keeps each path as it stands in the text; the story path is joined only when a
// line is walked, so however long it is, it is not copied once per line.
TEST(OrderFile, LinesAreTrimmedViewsOfTheText) {
  const std::string text =
      " a.pk \n\n/abs/b\r\n\xe2\x80\x83"
      "c d\xe2\x80\x83\n\xff\nafter\n";
  const OrderLines lines = parse_order_file(text);
  EXPECT_EQ(lines.paths, (std::vector<std::string_view>{"a.pk", "/abs/b", "c d"}));
  EXPECT_EQ(lines.invalid_line, 5u);
  for (const std::string_view path : lines.paths) {
    // Each view must point into the text itself, so the text has to outlive the parsed lines.
    EXPECT_TRUE(path.data() >= text.data() &&
                path.data() + path.size() <= text.data() + text.size());
  }
}

// An order file that exists but lists nothing loads as a story of no dialogs, whereas a file that
// is not there is an error.
TEST_F(OrderedLoaders, EmptyOrderFileIsAnEmptyStory) {
  for (const char* text : {"", "\n  \n\t\n"}) {
    const std::string order = dir.write("story.order", text);
    auto loaded = load_ordered_story({.order = order, .story = story}, registry, diagnostics);
    ASSERT_TRUE(loaded.has_value());
    EXPECT_EQ(loaded->engine.count(), 0u);
    EXPECT_EQ(loaded->engine.callable_events(), Events{});
  }
}

}  // namespace
}  // namespace quillon
