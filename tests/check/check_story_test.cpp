/*
 * Runs the story checker over small stories written to a temporary directory and compares its
 * findings with mistakes planted in them. A test writes the story's files, passes the main .qlx
 * file to check_files, which loads, starts and searches the story, and then picks findings out of
 * the report with of_kind. The stories cover the ways of ordering dialogs (Petri net, multilinear
 * events, order file) and then images, layout parameters and load warnings. Expected line numbers
 * and paths are counted by hand from the string literals, so adding or removing a line in a
 * literal shifts the numbers asserted further down.
 */
#include "check/check_story.hpp"

#include <fmt/core.h>
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "check_support.hpp"

namespace quillon::check {
namespace {

using testing::check_files;
using testing::jpeg_header;
using testing::net_bytes;
using testing::of_kind;
using testing::png_header;

// transitions: 0 start (p0 -> p1), 1 left (p1 -> p2), 2 right (p1 -> p3), 3 arrive (p2 -> -),
// 4 secret (p4 -> p2; p4 never gets a token), 5 missing (p3 -> p2; no dialog of that name).
constexpr const char* kPetriDialogs =
    "# start\nRin: The road splits.\n\n"  // line 1
    "# left\nRin: Up the hill.\n\n"       // line 4
    "# right\nRin: Along the river.\n\n"  // line 7
    "# arrive\nRin: The village.\n\n"     // line 10
    "# secret\nRin: A hidden path.\n\n"   // line 13
    "# orphan\nRin: Nobody calls me.\n";  // line 16

// A complete Petri net story on disk for as long as the object lives. The main file names the net
// and the names file but not tale.pk, which the checker finds all the same.
struct PetriStory {
  quillon::test_support::TempDir dir;
  // Has to stay declared after dir: members are initialised in declaration order, and this
  // initialiser already writes into the directory.
  std::string main = dir.write("tale.qlx", "# Path\nnet tale.net\nnames tale.names\n");

  PetriStory() {
    // Transitions are given to net_bytes as (outputs, inputs), the reverse of the arrows in the
    // table above: {{1}, {0}} takes a token from p0 and puts one in p1. The first list holds the
    // initial tokens, so only p0 starts with one.
    dir.write("tale.net",
              net_bytes({1, 0, 0, 0, 0},
                        {{{1}, {0}}, {{2}, {1}}, {{3}, {1}}, {{}, {2}}, {{2}, {4}}, {{2}, {3}}}));
    dir.write("tale.names", "start\nleft\nright\narrive\nsecret\nmissing\n");
    dir.write("tale.pk", kPetriDialogs);
  }
};

TEST(CheckPetriStory, EachMistakeOnceWithItsPlace) {
  PetriStory story;
  const auto run = check_files({story.main});
  // The report is empty when the story did not start, so this must be an ASSERT: the next line
  // dereferences it.
  ASSERT_TRUE(run.report);
  const Report& report = *run.report;
  const std::string pk = story.dir.path() + "/tale.pk";
  const std::string names = story.dir.path() + "/tale.names";

  const auto unreachable = of_kind(report, FindingKind::unreachable_dialog);
  ASSERT_EQ(unreachable.size(), 1u);
  EXPECT_EQ(unreachable[0]->file, pk);
  EXPECT_EQ(unreachable[0]->line, 13u);
  EXPECT_NE(unreachable[0]->message.find("'secret'"), std::string::npos);

  // Transition 5 has a name but no dialog, so the finding points into the names file rather than
  // the dialog file. Its input p3 is filled by 'right', hence the way there is start, right.
  const auto skipped = of_kind(report, FindingKind::event_without_dialog);
  ASSERT_EQ(skipped.size(), 1u);
  EXPECT_EQ(skipped[0]->file, names);
  EXPECT_EQ(skipped[0]->line, 6u);
  EXPECT_NE(skipped[0]->message.find("no dialog is called 'missing'"), std::string::npos);
  EXPECT_EQ(skipped[0]->path, (std::vector<std::string>{"start", "right"}));

  // Unused differs from unreachable: no transition carries the name 'orphan', while 'secret' has
  // one that never becomes enabled. The size check also shows that 'secret' is not reported a
  // second time here.
  const auto unused = of_kind(report, FindingKind::unused_dialog);
  ASSERT_EQ(unused.size(), 1u);
  EXPECT_EQ(unused[0]->file, pk);
  EXPECT_EQ(unused[0]->line, 16u);

  // The early ending (the river road, whose way on has no dialog) comes first: it is shorter.
  const auto endings = of_kind(report, FindingKind::ending);
  ASSERT_EQ(endings.size(), 2u);
  EXPECT_EQ(endings[0]->path, (std::vector<std::string>{"start", "right"}));
  EXPECT_EQ(endings[0]->file, pk);
  EXPECT_EQ(endings[0]->line, 7u);
  EXPECT_EQ(endings[1]->path, (std::vector<std::string>{"start", "left", "arrive"}));
  EXPECT_EQ(endings[0]->severity, Severity::note);

  // One unreachable dialog, one event without a dialog and one unused dialog make three; endings
  // are notes and do not count as errors.
  EXPECT_EQ(report.error_count(), 3u);
  EXPECT_TRUE(report.search.complete);
}

TEST(CheckPetriStory, NamesFileEntriesNoTransitionUses) {
  quillon::test_support::TempDir dir;
  const std::string main = dir.write("tale.qlx", "# Path\nnet tale.net\nnames tale.names\n");
  // 0 start (p0 -> p1), 1 end (p1 -> -), 2 never enabled (p2 -> -).
  dir.write("tale.net", net_bytes({1, 0, 0}, {{{1}, {0}}, {{}, {1}}, {{}, {2}}}));
  // Line 3 names the dialog line 1 has taken already; line 4 belongs to no transition.
  dir.write("tale.names", "start\nend\nstart\nextra\n");
  dir.write("tale.pk", "# start\nA: a\n\n# end\nA: b\n");
  const auto run = check_files({main});
  ASSERT_TRUE(run.report);
  const auto entries = of_kind(*run.report, FindingKind::unused_names_entry);
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0]->line, 3u);
  EXPECT_NE(entries[0]->message.find("went to line 1 first"), std::string::npos);
  EXPECT_EQ(entries[1]->line, 4u);
  EXPECT_EQ(run.report->error_count(), 2u);
}

// A story that walks back and forth for ever: its states are the markings, so the search ends
// although the call counts grow without bound.
TEST(CheckPetriStory, LoopingStoryIsSearchedCompletely) {
  quillon::test_support::TempDir dir;
  const std::string main = dir.write("tale.qlx", "# Path\nnet tale.net\nnames tale.names\n");
  dir.write("tale.net", net_bytes({1, 0}, {{{1}, {0}}, {{0}, {1}}}));
  dir.write("tale.names", "there\nback\n");
  dir.write("tale.pk", "# there\nA: a\n\n# back\nA: b\n");
  const auto run = check_files({main});
  ASSERT_TRUE(run.report);
  EXPECT_TRUE(run.report->search.complete);
  // The single token is either in p0 or in p1, which gives the two markings (1, 0) and (0, 1).
  // Going back to the first adds no new state.
  EXPECT_EQ(run.report->search.states, 2u);
  EXPECT_EQ(run.report->error_count(), 0u);
  // The search finished without meeting an end, which is reported but, as the error count of 0
  // shows, not as an error.
  EXPECT_EQ(of_kind(*run.report, FindingKind::no_ending).size(), 1u);
}

// Dialogs that follow each other for ever with no choice: a warning naming them, at the first,
// with the way there. A choice anywhere in the loop is a way out.
TEST(CheckPetriStory, LoopTheReaderCannotLeave) {
  // One net with the loop finding expected from it. places holds the initial tokens and
  // transitions the (outputs, inputs) pairs, as net_bytes takes them; line and path are compared
  // only when message is not empty.
  struct Case {
    const char* what;
    std::vector<std::uint32_t> places;
    std::vector<std::pair<std::vector<std::uint32_t>, std::vector<std::uint32_t>>> transitions;
    std::string names;
    std::string message;  // empty: no loop is reported
    std::size_t line = 0;
    std::vector<std::string> path;
  };
  // In the second case 'dawn' leads from p0 into a loop between p1 and p2. The loop's first dialog
  // is 'day', the second in the file, so the line is 1 + 3 = 4, and the path holds 'dawn' without
  // the loop's own dialogs. In the last case 'night' and 'dawn' both take the token from p1, and
  // that choice ends the loop.
  const Case cases[] = {
      {"day and night",
       {1, 0},
       {{{1}, {0}}, {{0}, {1}}},
       "day\nnight\n",
       "dialogs 'day' > 'night' repeat for ever: each is the only way on from the one before, so "
       "the reader can never leave the loop and the story never ends",
       1,
       {}},
      {"entered after a dialog",
       {1, 0, 0},
       {{{1}, {0}}, {{2}, {1}}, {{1}, {2}}},
       "dawn\nday\nnight\n",
       "dialogs 'day' > 'night' repeat for ever: each is the only way on from the one before, so "
       "the reader can never leave the loop and the story never ends",
       4,
       {"dawn"}},
      {"one dialog",
       {1},
       {{{0}, {0}}},
       "day\n",
       "dialog 'day' repeats for ever: it is the only way on from itself, so the reader can never "
       "leave it and the story never ends",
       1,
       {}},
      {"a way out", {1, 0}, {{{1}, {0}}, {{0}, {1}}, {{}, {1}}}, "day\nnight\ndawn\n", "", 0, {}},
  };
  for (const Case& c : cases) {
    quillon::test_support::TempDir dir;
    const std::string main = dir.write("tale.qlx", "# Path\nnet tale.net\nnames tale.names\n");
    dir.write("tale.net", net_bytes(c.places, c.transitions));
    dir.write("tale.names", c.names);
    // One dialog per names line, three lines each.
    std::string dialogs;
    // Takes names up to each newline, so a last name without one would get no dialog. For
    // "day\nnight\n" it cuts at 3 and 9, then starts at 10, finds nothing and stops.
    for (std::size_t at = 0, end; (end = c.names.find('\n', at)) != std::string::npos;
         at = end + 1) {
      dialogs += "# " + c.names.substr(at, end - at) + "\nA: text\n\n";
    }
    const std::string pk = dir.write("tale.pk", dialogs);
    const auto run = check_files({main});
    ASSERT_TRUE(run.report) << c.what;
    const auto loops = of_kind(*run.report, FindingKind::endless_loop);
    // Checked before the branch so that it holds for both kinds of case: a loop is a warning and
    // leaves the error count at 0.
    EXPECT_EQ(run.report->error_count(), 0u) << c.what;
    // The continue keeps a case without a loop away from loops[0], which would not exist.
    if (c.message.empty()) {
      EXPECT_TRUE(loops.empty()) << c.what;
      continue;
    }
    ASSERT_EQ(loops.size(), 1u) << c.what;
    EXPECT_EQ(loops[0]->severity, Severity::warning) << c.what;
    EXPECT_EQ(loops[0]->message, c.message) << c.what;
    EXPECT_EQ(loops[0]->file, pk) << c.what;
    EXPECT_EQ(loops[0]->line, c.line) << c.what;
    EXPECT_EQ(loops[0]->path, c.path) << c.what;
  }
}

// Routes that part at the start and run long: the search walks each on its own, more routes
// than it has working states among them, and finds every state and each route's end.
TEST(CheckPetriStory, LongRoutesThatPartAtTheStart) {
  constexpr std::uint32_t kRoutes = 6;
  constexpr std::uint32_t kSteps = 40;  // after the first dialog of a route
  // Place 0 holds the token; route r runs through places 1 + r * (kSteps + 1) onwards.
  std::vector<std::pair<std::vector<std::uint32_t>, std::vector<std::uint32_t>>> transitions;
  std::string names;
  std::string dialogs;
  for (std::uint32_t r = 0; r < kRoutes; ++r) {
    // A route takes kSteps + 1 = 41 places: route 0 has places 1 to 41, route 1 starts at 42, and
    // route 5 ends at 246.
    const std::uint32_t first = 1 + r * (kSteps + 1);
    for (std::uint32_t step = 0; step <= kSteps; ++step) {
      // The first step of every route takes the token from place 0, so the six compete for it and
      // choosing one shuts out the others. Later steps take it from the place just before their
      // own.
      transitions.push_back({{first + step}, {step == 0 ? 0 : first + step - 1}});
      const std::string name = fmt::format("r{}s{}", r, step);
      names += name + "\n";
      dialogs += "# " + name + "\nA: on\n\n";
    }
  }
  std::vector<std::uint32_t> places(1 + kRoutes * (kSteps + 1), 0);
  places[0] = 1;
  quillon::test_support::TempDir dir;
  const std::string main = dir.write("tale.qlx", "# Path\nnet tale.net\nnames tale.names\n");
  dir.write("tale.net", net_bytes(places, transitions));
  dir.write("tale.names", names);
  dir.write("tale.pk", dialogs);
  const auto run = check_files({main});
  ASSERT_TRUE(run.report);
  // One token moves through 1 + 6 * 41 = 247 places and is in exactly one of them at a time, so
  // there are 247 markings.
  EXPECT_EQ(run.report->search.states, 1 + kRoutes * (kSteps + 1));
  EXPECT_EQ(run.report->error_count(), 0u);
  const auto endings = of_kind(*run.report, FindingKind::ending);
  ASSERT_EQ(endings.size(), kRoutes);
  for (const Finding* ending : endings) {
    // An ASSERT because the loop below indexes the path up to kSteps.
    ASSERT_EQ(ending->path.size(), kSteps + 1);
    // Cuts "r3s0" down to "r3". The route is read from the path itself, so the test does not
    // depend on the order in which endings are reported, and a path that mixed two routes would
    // fail.
    const std::string route = ending->path.front().substr(0, ending->path.front().find('s'));
    for (std::uint32_t step = 0; step <= kSteps; ++step) {
      EXPECT_EQ(ending->path[step], fmt::format("{}s{}", route, step));
    }
  }
}

TEST(CheckPetriStory, StateBoundCutsTheSearchShort) {
  quillon::test_support::TempDir dir;
  const std::string main = dir.write("tale.qlx", "# Path\nnet tale.net\nnames tale.names\n");
  // A transition without inputs is always enabled and adds a token each time: no end.
  dir.write("tale.net", net_bytes({0}, {{{0}, {}}}));
  dir.write("tale.names", "again\n");
  dir.write("tale.pk", "# again\nA: once more\n");
  // The place holds 0, 1, 2 and so on tokens, a new marking each time, so the default bound of a
  // million states would be used up in full; 50 keeps the test short.
  const auto run = check_files({main}, 50);
  ASSERT_TRUE(run.report);
  EXPECT_FALSE(run.report->search.complete);
  EXPECT_EQ(run.report->search.states, 50u);
  EXPECT_EQ(of_kind(*run.report, FindingKind::search_cut_short).size(), 1u);
  // A search that was cut short cannot tell that there is no ending, so that finding must stay
  // away and the cut itself is the one error.
  EXPECT_TRUE(of_kind(*run.report, FindingKind::no_ending).empty());
  EXPECT_EQ(run.report->error_count(), 1u);
}

TEST(CheckMultilinearStory, MisspeltValueAndItsConsequences) {
  quillon::test_support::TempDir dir;
  const std::string main =
      dir.write("tale.qlx", "# Path\nmultilinear tale.mld\naspects aspects.txt\n");
  dir.write("aspects.txt", "door: closed\nmood: calm\n");
  // The story starts with door closed and mood calm. 'Enter' opens the door, after which 'Shout'
  // and 'Hum' are both possible. 'Leave' waits for the misspelt 'opne', and 'Hum' has no dialog in
  // tale.pk.
  const std::string mld = dir.write("tale.mld",
                                    "# Enter\ndoor: closed > open\n\n"
                                    "# Leave\ndoor: opne > closed\n\n"
                                    "# Shout\ndoor: open\nmood: calm > angry\n\n"
                                    "# Hum\ndoor: open\nmood: calm\n");
  dir.write("tale.pk",
            "# Enter\nA: in\n\n"   // line 1
            "# Leave\nA: out\n\n"  // line 4
            "# Shout\nA: hey\n");  // line 7
  const auto run = check_files({main});
  ASSERT_TRUE(run.report);
  const Report& report = *run.report;

  const auto never_set = of_kind(report, FindingKind::aspect_never_set);
  ASSERT_EQ(never_set.size(), 1u);
  EXPECT_EQ(never_set[0]->file, mld);
  EXPECT_EQ(never_set[0]->line, 4u);  // the header of the event that tests it
  EXPECT_NE(never_set[0]->message.find("aspect 'door' value 'opne' is tested by event 'Leave'"),
            std::string::npos);

  const auto unreachable = of_kind(report, FindingKind::unreachable_dialog);
  ASSERT_EQ(unreachable.size(), 1u);
  EXPECT_EQ(unreachable[0]->line, 4u);

  const auto skipped = of_kind(report, FindingKind::event_without_dialog);
  ASSERT_EQ(skipped.size(), 1u);
  EXPECT_NE(skipped[0]->message.find("event 'Hum'"), std::string::npos);
  EXPECT_EQ(skipped[0]->file, mld);
  EXPECT_EQ(skipped[0]->line, 11u);
  EXPECT_EQ(skipped[0]->path, (std::vector<std::string>{"Enter"}));

  // angry is only ever set: worth a note, not a problem.
  const auto only_set = of_kind(report, FindingKind::aspect_never_tested);
  ASSERT_EQ(only_set.size(), 1u);
  EXPECT_EQ(only_set[0]->severity, Severity::note);
  EXPECT_NE(only_set[0]->message.find("'angry'"), std::string::npos);

  const auto endings = of_kind(report, FindingKind::ending);
  // After 'Shout' the mood is angry, so 'Hum', which needs calm, is no longer possible and nothing
  // can follow. Stopping after 'Enter' is not an ending, because 'Shout' can still be shown.
  ASSERT_EQ(endings.size(), 1u);
  EXPECT_EQ(endings[0]->path, (std::vector<std::string>{"Enter", "Shout"}));
  EXPECT_EQ(endings[0]->line, 7u);
  EXPECT_EQ(report.error_count(), 3u);
}

TEST(CheckMultilinearStory, AspectSettingCountsAsATest) {
  quillon::test_support::TempDir dir;
  const std::string main = dir.write("tale.qlx",
                                     "# Path\nmultilinear tale.mld\naspects aspects.txt\n"
                                     "# Aspect\n## light\n### on\nColor:background 556\n");
  dir.write("aspects.txt", "light: off\n");
  dir.write("tale.mld", "# Switch\nlight: off > on\n");
  dir.write("tale.pk", "# Switch\nA: click\n");
  const auto run = check_files({main});
  ASSERT_TRUE(run.report);
  // No event tests light being 'on', just as none tests 'angry' in the test before. Here the
  // configuration has settings under that value, and that is enough use to keep the note away.
  EXPECT_TRUE(of_kind(*run.report, FindingKind::aspect_never_tested).empty());
  EXPECT_EQ(run.report->error_count(), 0u);
}

TEST(CheckOrderedStory, DialogFileTheOrderLeavesOut) {
  quillon::test_support::TempDir dir;
  const std::string main = dir.write("tale.qlx", "# Path\norder order.txt\nstory scenes\n");
  // The blank line between the names is not an entry: the ending's path below holds just the two
  // files.
  dir.write("order.txt", "one.pk\n\ntwo.pk\n");
  dir.write("scenes/one.pk", "A: first\n");
  dir.write("scenes/two.pk", "A: second\n");
  const std::string three = dir.write("scenes/three.pk", "A: forgotten\n");
  const auto run = check_files({main});
  ASSERT_TRUE(run.report);
  const auto unused = of_kind(*run.report, FindingKind::unused_dialog);
  ASSERT_EQ(unused.size(), 1u);
  EXPECT_EQ(unused[0]->file, three);
  const auto endings = of_kind(*run.report, FindingKind::ending);
  ASSERT_EQ(endings.size(), 1u);
  // The path uses the names as the order file writes them, while the finding's file is the full
  // path inside the story directory.
  EXPECT_EQ(endings[0]->path, (std::vector<std::string>{"one.pk", "two.pk"}));
  EXPECT_EQ(endings[0]->file, dir.path() + "/scenes/two.pk");
  EXPECT_EQ(run.report->error_count(), 1u);
}

TEST(CheckKeyedStory, DialogWrittenTwice) {
  quillon::test_support::TempDir dir;
  const std::string main = dir.write("tale.qlx", "# Path\nmultilinear tale.mld\n");
  dir.write("tale.mld", "# Go\nplace: > there\n");
  dir.write("tale.pk", "# Go\nA: first\n\n# Go\nA: second\n");
  const auto run = check_files({main});
  ASSERT_TRUE(run.report);
  const auto duplicates = of_kind(*run.report, FindingKind::duplicate_dialog);
  ASSERT_EQ(duplicates.size(), 1u);
  EXPECT_EQ(duplicates[0]->line, 1u);
  EXPECT_NE(duplicates[0]->message.find(":4"), std::string::npos);
}

TEST(CheckResources, ImagesAndLayoutParameters) {
  quillon::test_support::TempDir dir;
  const std::string main = dir.write("tale.qlx",
                                     "# Path\ndialog-layout box.layout\n"
                                     "# Image\n## bg\nday missing.png\nnight notes.txt\n"
                                     "dusk good.png\nmorning good.png\n"
                                     "# Parameter\n## Color\nbox-line ff0000\n");
  dir.write("notes.txt", "not an image");
  // A signature and a header with the size are enough for these pictures to pass; no pixel data is
  // needed. good.png is named by two keys and must produce no finding for either.
  dir.write("good.png", png_header(640, 360));
  dir.write("rain.jpg", jpeg_header(640, 360));
  const std::string layout = dir.write("box.layout", "## box\nfill $box-fill\nstroke box-line\n");
  const std::string pk = dir.write("tale.pk",
                                   "# One\nA: first\n\n# Two\nA: second\n- Image:bg:rain rain.jpg\n"
                                   "- Image:bg:storm storm.png\nmore\n");
  const auto run = check_files({main});
  ASSERT_TRUE(run.report);
  const auto images = of_kind(*run.report, FindingKind::missing_image);
  // The two pictures named in the configuration come before the one named in a dialog, and the
  // indexes below rely on that order. rain.jpg exists and is not among them.
  ASSERT_EQ(images.size(), 3u);
  EXPECT_NE(images[0]->message.find("'missing.png' named by the configuration key Image:bg:day "
                                    "cannot be loaded: No such file or directory"),
            std::string::npos);
  EXPECT_NE(images[1]->message.find("'notes.txt'"), std::string::npos);
  EXPECT_NE(images[1]->message.find("Unsupported image format"), std::string::npos);
  EXPECT_NE(images[2]->message.find("'storm.png' named by dialog 'Two'"), std::string::npos);
  EXPECT_EQ(images[2]->file, pk);
  EXPECT_EQ(images[2]->line, 4u);

  // 'box-line' is defined under Parameter in the configuration and 'box-fill' is not. The message
  // gives the name without its dollar sign.
  const auto parameters = of_kind(*run.report, FindingKind::undefined_parameter);
  ASSERT_EQ(parameters.size(), 1u);
  EXPECT_EQ(parameters[0]->file, layout);
  EXPECT_NE(parameters[0]->message.find("'box-fill'"), std::string::npos);
  EXPECT_EQ(run.report->error_count(), 4u);
}

// The player's reader judges: a picture it refuses by its size is refused with its words, at
// the limits where it refuses them.
TEST(CheckResources, PicturesThePlayerRefusesForTheirSize) {
  // The first two rows sit on either side of the pixel limit: 8192 * 8192 is exactly 67108864 and
  // loads, one more row of pixels is refused. 30000 x 30000 breaks both limits, and the expected
  // reason is the one about the texture side. The last row has a valid signature but no header
  // after it.
  const struct {
    const char* name;
    std::string bytes;
    const char* reason;  // empty: loads
  } cases[] = {
      {"largest.png", png_header(8192, 8192), ""},
      {"tall.jpg", jpeg_header(8192, 8193),
       "8192x8193 pixels exceed the largest image that is decoded (67108864 pixels)"},
      {"huge.png", png_header(30000, 30000),
       "30000x30000 pixels exceed the GPU's largest texture (16384x16384)"},
      {"clipped.png", std::string("\x89PNG\r\n\x1a\n", 8) + "rest",
       "PNG file without an image header"},
  };
  for (const auto& c : cases) {
    quillon::test_support::TempDir dir;
    const std::string main =
        dir.write("tale.qlx", std::string("# Image\n## bg\nday ") + c.name + "\n");
    const std::string picture = dir.write(c.name, c.bytes);
    dir.write("tale.pk", "A: hello\n");
    const auto run = check_files({main});
    ASSERT_TRUE(run.report) << c.name;
    const auto images = of_kind(*run.report, FindingKind::missing_image);
    if (std::string_view(c.reason).empty()) {
      EXPECT_TRUE(images.empty()) << c.name;
      continue;
    }
    ASSERT_EQ(images.size(), 1u) << c.name;
    // The whole message is compared, including the reader's reason and, in brackets, the full path
    // of the picture, so a change of wording in the reader shows up here.
    EXPECT_EQ(images[0]->message, fmt::format("image '{}' named by the configuration key "
                                              "Image:bg:day cannot be loaded: {} ({})",
                                              c.name, c.reason, picture));
  }
}

TEST(CheckLoading, WarningsOfTheLoadAreFindings) {
  quillon::test_support::TempDir dir;
  const std::string main = dir.write("tale.qlx", "# Colour\nbackground 234\n");
  dir.write("tale.pk", "A: hello\n");
  const auto run = check_files({main});
  ASSERT_TRUE(run.report);
  const auto warnings = of_kind(*run.report, FindingKind::load_warning);
  ASSERT_EQ(warnings.size(), 1u);
  // The unknown heading does not keep the story from starting. The message joins heading and key
  // with a colon and leaves out the value 234.
  EXPECT_EQ(warnings[0]->message, "Setting not available: Colour:background");
}

}  // namespace
}  // namespace quillon::check
