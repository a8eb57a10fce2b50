/*
 * Writes small event, aspect and dialog files into a temporary directory, loads them with
 * load_multilinear_story and checks the result or the exact error text. The successful loads pin
 * how dialogs are attached to event numbers, how aspects and their values are ordered, and which
 * events can be called at the start. The failing loads also fix which input is reported when two
 * are bad: aspects come before events, and events before dialogs.
 */
#include <gtest/gtest.h>

#include "dialog/dialog_loader.hpp"
#include "story/multilinear/multilinear_loader.hpp"
#include "support/temp_dir.hpp"

namespace quillon {
namespace {

using test_support::TempDir;

// The checked at(0) turns a dialog without blocks into a test failure by exception instead of an
// out-of-range read.
std::string first_speaker(const DialogScript& dialog) {
  return std::string(dialog.blocks.at(0).name);
}

TEST(MultilinearLoader, EventsGetTheDialogsOfTheirNames) {
  TempDir dir;
  dir.write("story.asp", "mood: calm\nweather: rain\n");
  // Events are numbered in file order: Morning 0, Evening 1, the second Morning 2, Night 3.
  dir.write("events/chapter.mld",
            "# Morning\nmood: calm > angry\n# Evening\nweather: rain > sun\n"
            "# Morning\nmood: angry > calm\n# Night\nlamp: > on\n");
  dir.write("events/notes.txt", "# Ignored\n");
  dir.write("dialogs/chapter.pk",
            "# Morning\nAnn: Hello.\n# Evening\nBen: Bye.\n# Unused\nCid: Nobody calls me.\n");
  SettingsRegistry registry;
  CollectedDiagnostics diagnostics;
  auto loaded = load_multilinear_story({.description = dir.path() + "/events",
                                        .aspects = dir.path() + "/story.asp",
                                        .story = dir.path() + "/dialogs"},
                                       registry, diagnostics);
  ASSERT_TRUE(loaded) << loaded.error().message();
  EXPECT_TRUE(diagnostics.lines.empty());

  // Of the two events named chapter/Morning the lower numbered takes the dialog; Night has
  // none, and the Unused dialog is dropped.
  ASSERT_EQ(loaded->event_dialogs.size(), 2u);
  EXPECT_EQ(first_speaker(loaded->event_dialogs.at(0)), "Ann");
  EXPECT_EQ(first_speaker(loaded->event_dialogs.at(1)), "Ben");

  // Aspects from the aspects file keep their places, and lamp, first met in the events, is
  // appended. Each value list begins with the starting value, so index 0 is the initial state.
  ASSERT_EQ(loaded->aspect_list.size(), 3u);
  EXPECT_EQ(loaded->aspect_list[0].name, "mood");
  EXPECT_EQ(loaded->aspect_list[0].values, (std::vector<std::string>{"calm", "angry"}));
  EXPECT_EQ(loaded->aspect_list[1].values, (std::vector<std::string>{"rain", "sun"}));
  EXPECT_EQ(loaded->aspect_list[2].name, "lamp");
  EXPECT_EQ(loaded->aspect_list[2].values, (std::vector<std::string>{"", "on"}));

  const MultilinearStory& story = loaded->engine;
  EXPECT_EQ(story.aspect_values(), (std::vector<AspectValue>{0, 0, 0}));
  // With every aspect at value 0, events 0, 1 and 3 find their start values. Event 2 needs mood at
  // angry, value 1, so it is left out until event 0 has been called.
  EXPECT_EQ(story.callable_events(), (std::vector<EventId>{0, 1, 3}));
}

TEST(MultilinearLoader, FilesNamedDirectlyUseHeadersAloneAsNames) {
  TempDir dir;
  const std::string events = dir.write("story.mld", "# Morning\ndoor: > open\n");
  const std::string dialogs = dir.write("story.pk", "# Morning\nAnn: Hello.\n");
  SettingsRegistry registry;
  CollectedDiagnostics diagnostics;
  // An empty aspects path means no aspects file and is accepted, unlike a path that names a
  // missing file.
  auto loaded = load_multilinear_story({.description = events, .aspects = {}, .story = dialogs},
                                       registry, diagnostics);
  ASSERT_TRUE(loaded) << loaded.error().message();
  ASSERT_EQ(loaded->event_dialogs.size(), 1u);
  EXPECT_EQ(first_speaker(loaded->event_dialogs.at(0)), "Ann");
  // Without an aspects file every aspect starts at the empty value.
  ASSERT_EQ(loaded->aspect_list.size(), 1u);
  EXPECT_EQ(loaded->aspect_list[0].values, (std::vector<std::string>{"", "open"}));
}

TEST(MultilinearLoader, LoadErrorTexts) {
  TempDir dir;
  const std::string good_events = dir.write("good.mld", "# A\na: x\n");
  const std::string bad_events = dir.write("bad.mld", "# A\na: x\n\n()\n");
  const std::string good_aspects = dir.write("good.asp", "a: x\n");
  // The second declaration has a different value, so the name alone is enough for the refusal.
  const std::string bad_aspects = dir.write("bad.asp", "a: x\na: y\n");
  const std::string dialogs = dir.write("good.pk", "# A\nAnn: Hi.\n");
  const std::string bad_dialogs = dir.write("bad.pk", "## A\nAnn: Hi.\n");
  // Nothing is written here. The same path gives different texts depending on whether it is passed
  // as aspects or as events.
  const std::string missing = dir.path() + "/missing";
  struct Case {
    MultilinearPaths paths;
    std::string error;
  };
  const Case cases[] = {
      {{bad_events, {}, dialogs},
       "Multilinear parsing error: Error parsing \"" + bad_events +
           "\": Parsing error: Line 3: Parsing expression failed: Empty condition"},
      {{good_events, bad_aspects, dialogs},
       "Multilinear parsing error: Error parsing aspect file \"" + bad_aspects +
           "\": Error adding default aspect: An aspect of this name already exists"},
      {{good_events, missing, dialogs},
       "Multilinear parsing error: Error parsing aspect file \"" + missing +
           "\": Failed to open multilinear aspect file"},
      // The aspects file is read first.
      {{bad_events, bad_aspects, dialogs},
       "Multilinear parsing error: Error parsing aspect file \"" + bad_aspects +
           "\": Error adding default aspect: An aspect of this name already exists"},
      {{missing, good_aspects, dialogs},
       "Multilinear parsing error: Error parsing \"" + missing + "\": Path does not exist"},
      {{good_events, good_aspects, bad_dialogs},
       "Dialog parsing error: Subheader found without a matching header"},
      // The description is read before the dialogs.
      {{bad_events, good_aspects, bad_dialogs},
       "Multilinear parsing error: Error parsing \"" + bad_events +
           "\": Parsing error: Line 3: Parsing expression failed: Empty condition"},
  };
  for (const Case& c : cases) {
    // A fresh registry and diagnostics for each case keep one failed load from influencing the
    // next.
    SettingsRegistry registry;
    CollectedDiagnostics diagnostics;
    const auto loaded = load_multilinear_story(c.paths, registry, diagnostics);
    // An unexpected success ends the test here, since error() may only be read from a failed
    // result.
    ASSERT_FALSE(loaded) << c.error;
    EXPECT_EQ(loaded.error().message(), c.error);
  }
}

}  // namespace
}  // namespace quillon
