/*
 * Tests loading a petri net story from its three parts, the net, the names that tie dialogs to
 * transitions and the dialog folder, and then playing and saving it. The fixture writes a small
 * working set of files to a temporary folder; a test changes the paths or rewrites a file before
 * calling load() to get another case. Events are transition numbers. A saved record holds only how
 * often each transition was called, and the tokens are worked out again from those counts on
 * reading.
 */
#include "story/petri/petri_story.hpp"

#include <gtest/gtest.h>

#include <initializer_list>

#include "dialog/dialog_loader.hpp"
#include "support/first_line.hpp"
#include "support/temp_dir.hpp"

namespace quillon {
namespace {

using Events = std::vector<EventId>;

// Each word goes low byte first, so a 64-bit call count can be given as two words, low half first:
// 1 is {1, 0}.
std::string words(std::initializer_list<std::uint32_t> list) {
  std::string bytes;
  for (std::uint32_t w : list) {
    for (int b = 0; b < 4; ++b) bytes.push_back(static_cast<char>((w >> (8 * b)) & 0xff));
  }
  return bytes;
}

// Three places, p0 holding one token. 0: p0 -> p1, 1: p1 -> p2, 2: p0 -> p2.
const std::string kChain = words({3, 1, 0, 0, 3, 1, 1, 1, 0, 1, 2, 1, 1, 1, 2, 1, 0});

class PetriStoryFixture : public ::testing::Test {
 protected:
  PetriStoryFixture() {
    dir.write("story/chapter.pk", "# intro\nAnn: hi\n# outro\nAnn: bye\n");
    dir.write("story/solo.pk", "Ben: solo\n");
    files = {.net = dir.write("story.net", kChain),
             .names = dir.write("story.names", "chapter#intro\nchapter#outro\nsolo\n"),
             .story = dir.path() + "/story"};
  }

  // Uses the paths that the files member holds at the time of the call, so a test must change them
  // first.
  std::expected<LoadedStory<PetriNetStory>, StoryLoadError> load() {
    return load_petri_story(files, registry, diagnostics);
  }

  // Transition -> the first line of its dialog.
  std::map<EventId, std::string> dialog_lines(const LoadedStory<PetriNetStory>& loaded) {
    std::map<EventId, std::string> lines;
    for (const auto& [event, dialog] : loaded.event_dialogs) {
      lines[event] = test_support::first_line(dialog);
    }
    return lines;
  }

  test_support::TempDir dir;
  PetriPaths files;
  SettingsRegistry registry;
  CollectedDiagnostics diagnostics;
};

TEST_F(PetriStoryFixture, LoadsTheNetAndItsDialogs) {
  auto loaded = load();
  ASSERT_TRUE(loaded.has_value()) << loaded.error().message();
  EXPECT_EQ(dialog_lines(*loaded),
            (std::map<EventId, std::string>{{0, "hi"}, {1, "bye"}, {2, "solo"}}));
  EXPECT_TRUE(loaded->aspect_list.empty());
  PetriNetStory& story = loaded->engine;
  // Transitions 0 and 2 compete for the single token on p0, and the fresh list runs from the
  // highest number down. Calling 0 moves the token to p1, which leaves only 1 callable.
  EXPECT_EQ(story.callable_events(), (Events{2, 0}));
  EXPECT_EQ(story.revertable_events(), Events{});
  story.call_event(0);
  EXPECT_EQ(story.callable_events(), (Events{1}));
  EXPECT_EQ(story.revertable_events(), (Events{0}));
  story.revert_event(0);
  EXPECT_EQ(story.callable_events(), (Events{2, 0}));
  EXPECT_TRUE(story.aspect_values().empty());
}

TEST_F(PetriStoryFixture, NamesLinesGiveDialogsToTransitions) {
  struct Case {
    const char* names;
    std::map<EventId, std::string> lines;
  };
  // Line n belongs to transition n even when an earlier line is unreadable or matches nothing, and
  // a dialog goes to the first transition that asks for it. In the second case the fourth line has
  // no transition left and is not used. "#solo" splits into an empty part and "solo", a different
  // key from plain "solo".
  const Case cases[] = {
      {"solo\n", {{0, "solo"}}},  // fewer lines than transitions
      {"solo\nchapter#intro\nchapter#outro\nsolo\n", {{0, "solo"}, {1, "hi"}, {2, "bye"}}},
      {"chapter # intro\n  solo  \n", {{1, "solo"}}},           // spaces around "#" kept
      {"solo\nsolo\nchapter#intro", {{0, "solo"}, {2, "hi"}}},  // first line claims it
      {"\xff\xfe\nsolo\r\n", {{1, "solo"}}},                    // unreadable line skipped
      {"chapter\nnobody\n#solo", {}},                           // no such keys
  };
  for (const Case& c : cases) {
    files.names = dir.write("story.names", c.names);
    auto loaded = load();
    ASSERT_TRUE(loaded.has_value()) << c.names;
    EXPECT_EQ(dialog_lines(*loaded), c.lines) << c.names;
  }
}

TEST_F(PetriStoryFixture, LoadErrorsInFileOrder) {
  const std::string missing = dir.path() + "/missing";
  struct Case {
    const char* what;
    std::string net, names, story;
    std::string error;
  };
  const std::string bad_story = dir.path() + "/bad";
  dir.write("bad/x.pk", "## Deep\n");
  // The net is read first, then the names, then the dialogs. Every case but the last leaves later
  // parts broken too, so the error shows which part was reached: the odd-sized net reports its
  // short read although the names file is missing as well.
  const Case cases[] = {
      {"no net file", missing, missing, bad_story, "IO error: No such file or directory"},
      {"odd size", dir.write("odd.net", kChain + "\x01"), missing, bad_story,
       "IO error: failed to fill whole buffer"},
      {"malformed", dir.write("short.net", words({3, 1, 0})), missing, bad_story,
       "IO error: File does not represent a petri net"},
      {"place out of range", dir.write("range.net", words({1, 0, 1, 1, 1, 0})), missing, bad_story,
       "IO error: File does not represent a petri net"},
      {"no names file", files.net, missing, bad_story, "IO error: No such file or directory"},
      // A names path that opens but cannot be read fails like one that cannot be opened.
      {"names file a directory", files.net, dir.path(), bad_story, "IO error: Is a directory"},
      {"bad dialog", files.net, files.names, bad_story,
       "Dialog parsing error: Subheader found without a matching header"},
  };
  for (const Case& c : cases) {
    files = PetriPaths{.net = c.net, .names = c.names, .story = c.story};
    auto loaded = load();
    ASSERT_FALSE(loaded.has_value()) << c.what;
    EXPECT_EQ(loaded.error().kind(), c.what == std::string("bad dialog")
                                         ? StoryLoadErrorKind::dialog
                                         : StoryLoadErrorKind::io);
    EXPECT_EQ(loaded.error().message(), c.error) << c.what;
  }
}

TEST_F(PetriStoryFixture, EmptyNetHasNoEvents) {
  files.net = dir.write("empty.net", words({0, 0}));
  auto loaded = load();
  ASSERT_TRUE(loaded.has_value());
  EXPECT_TRUE(loaded->event_dialogs.empty());
  EXPECT_EQ(loaded->engine.callable_events(), Events{});
  EXPECT_EQ(loaded->engine.revertable_events(), Events{});
}

TEST_F(PetriStoryFixture, RecordsRoundTripIntoAFreshlyLoadedStory) {
  auto played = load();
  ASSERT_TRUE(played.has_value());
  played->engine.call_event(0);
  // The token reaches p2, the output of both 1 and 2, so 2 becomes revertable although it was
  // never called, while 0 stops being revertable because p1 is empty again.
  played->engine.call_event(1);
  BufferSink sink;
  ASSERT_TRUE(played->engine.write_record(sink).has_value());
  EXPECT_EQ(sink.bytes, words({3, 1, 0, 1, 0, 0, 0}));

  auto fresh = load();
  ASSERT_TRUE(fresh.has_value());
  const std::string saved = sink.bytes + "rest";
  ByteSource source(saved);
  auto reloaded = fresh->engine.read_record(source);
  ASSERT_TRUE(reloaded.has_value());
  EXPECT_EQ(source.rest(), "rest");
  EXPECT_EQ(reloaded->state().calls(), played->engine.state().calls());
  EXPECT_EQ(reloaded->state().delta(), played->engine.state().delta());
  // Same members; a rebuilt list is in descending order, the played one in order of history.
  EXPECT_EQ(played->engine.revertable_events(), (Events{1, 2}));
  EXPECT_EQ(reloaded->revertable_events(), (Events{2, 1}));
  // No transition takes a token from p2, so no event is left to call.
  EXPECT_EQ(reloaded->callable_events(), Events{});
  // The story it was read from stays as it was.
  EXPECT_EQ(fresh->engine.callable_events(), (Events{2, 0}));
}

// A petri record may hold fewer counts than the net has transitions but not more. A multilinear
// record is the reverse: missing values are rejected and extra ones dropped.
TEST_F(PetriStoryFixture, RecordCountsAgainstTheNet) {
  auto loaded = load();
  ASSERT_TRUE(loaded.has_value());
  const PetriNetStory& story = loaded->engine;
  const auto read = [&](const std::string& bytes) {
    ByteSource source(bytes);
    auto result = story.read_record(source);
    // A failed read takes no bytes; a successful one takes the count and the counts.
    EXPECT_EQ(source.rest().size(), result ? 0 : bytes.size()) << bytes.size() << " bytes";
    return result;
  };

  // Fewer counts: the rest are 0. None: the fresh state.
  auto partial = read(words({1, 1, 0}));
  ASSERT_TRUE(partial.has_value());
  EXPECT_EQ(partial->state().calls(), (std::vector<std::uint64_t>{1, 0, 0}));
  EXPECT_EQ(partial->callable_events(), (Events{1}));
  auto none = read(words({0}));
  ASSERT_TRUE(none.has_value());
  EXPECT_EQ(none->callable_events(), (Events{2, 0}));

  // More counts than transitions: rejected, though every byte is there.
  auto too_many = read(words({4, 0, 0, 0, 0, 0, 0, 0, 0}));
  ASSERT_FALSE(too_many.has_value());
  EXPECT_TRUE(std::holds_alternative<RecordRejected>(too_many.error()));

  // Running out of bytes is a read error, whatever the count.
  for (const std::string& bytes :
       {std::string("\x01\0", 2), words({2, 1, 0, 0}), words({0xffffffff, 1, 0})}) {
    // The second record announces two counts of two words each but has only three words for them.
    // The third announces far more counts than the net has transitions, yet the missing bytes
    // decide the outcome, not the count.
    auto short_record = read(bytes);
    ASSERT_FALSE(short_record.has_value());
    ASSERT_TRUE(std::holds_alternative<ReadError>(short_record.error()));
    EXPECT_EQ(std::get<ReadError>(short_record.error()).message(), "failed to fill whole buffer");
  }
}

}  // namespace
}  // namespace quillon
