// Loading a story again while it runs (F5, --watch) and starting at a dialog (--start-at): the
// host makes the players of the story as its files stand, through the program's own start-up.
#include "start/story_host.hpp"

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "canvas/recording_canvas.hpp"
#include "start/players.hpp"
#include "start/start_at.hpp"
#include "support/little_endian.hpp"
#include "support/temp_dir.hpp"

namespace quillon {
namespace {

using test_support::le32_words;

constexpr float kTick = 1.0f / 60;

class NoLoop final : public LoopControl {
 public:
  void end_loop() override {}
  bool set_fullscreen(bool) override { return false; }
};

// Dialogs First and Second (two blocks), whatever the kind; the kinds' files make First lead to
// Second, the only way on.
constexpr const char* kDialogs = "# First\nAnn: One.\n\n# Second\nAnn: Two.\n\nBen: Three.\n";
constexpr const char* kWithoutSecond = "# First\nAnn: One.\n";

enum class Kind { ordered, petri, multilinear };

struct KindCase {
  Kind kind;
  const char* name;
};
constexpr KindCase kKinds[] = {
    {Kind::ordered, "ordered"}, {Kind::petri, "petri"}, {Kind::multilinear, "multilinear"}};

// The configuration and the story files of the kind, the dialogs in tale.pk.
void write_story(const test_support::TempDir& dir, Kind kind, const char* dialogs = kDialogs) {
  dir.write("tale.pk", dialogs);
  switch (kind) {
    case Kind::ordered:
      dir.write("tale.qlx", "# Title\ntitle T\n");
      break;
    case Kind::petri:
      dir.write("tale.qlx", "# Path\nnet tale.net\nnames tale.names\n");
      // Places 0 (one token), 1 and 2; transition 0 moves the token from 0 to 1, 1 from 1 to 2.
      dir.write("tale.net", le32_words({3, 1, 0, 0, 2, 1, 1, 1, 0, 1, 2, 1, 1}));
      dir.write("tale.names", "First\nSecond\n");
      break;
    case Kind::multilinear:
      dir.write("tale.qlx", "# Path\nmultilinear tale.mld\naspects tale.aspects\n");
      dir.write("tale.mld", "# First\nstep: a > b\n\n# Second\nstep: b > c\n");
      dir.write("tale.aspects", "step: a\n");
      break;
  }
}

// The story in `dir` started as quillon starts it, its player in a host, in a 1280 x 720 window;
// with a name to start at, the way there as the start-up finds it (and, when there is one, the
// player starts there).
struct HostedStory {
  explicit HostedStory(const test_support::TempDir& dir, bool watch = false,
                       std::optional<std::string> start_at = std::nullopt) {
    const std::vector<std::string> files{dir.path() + "/tale.qlx"};
    auto input = launch(files);
    EXPECT_TRUE(input) << input.error().message;
    if (!input) return;
    const StartVariant variant = input->variant;
    const ReaderHome home{.xdg_data_home = dir.path() + "/data", .home = std::nullopt};
    StartupSettings settings = take_reader_startup_settings(*input, home);
    StoryHostOptions options{.config_files = files, .home = home, .watched = std::nullopt};
    options.clock = [this] { return now; };
    if (watch) options.watched = story_watch_targets(files, *input, settings);
    auto started = start_story(std::move(*input), std::move(settings), diagnostics);
    EXPECT_TRUE(started) << started.error().message;
    if (!started) return;
    if (start_at) way = way_to_dialog(variant, *started, *start_at);
    const std::size_t kind = started->story.index();
    std::unique_ptr<PlayerBase> player = make_player(*started, nullptr, diagnostics);
    if (way && *way) player->start_at(**way);
    host.emplace(std::move(options), std::move(player), kind, diagnostics);
    host->handle_event(Resized{1280, 720}, loop, {});
  }

  PlayerBase& player() { return host->player(); }
  // One frame: the clock moves on with story time.
  void tick() {
    now += std::chrono::nanoseconds(16'666'667);
    host->update(kTick);
  }
  void ticks(int count) {
    for (int i = 0; i < count; ++i) tick();
  }
  void key(Key k) { host->handle_event(KeyInput{k, {}, true, false}, loop, {}); }
  // New on the title, then on until the second block of Second is read.
  void read_to_second_block() {
    key(Key::right);
    for (int i = 0; i < 20 && !at(1, 1); ++i) key(Key::right);
    ASSERT_TRUE(at(1, 1));
  }
  bool at(EventId event, std::size_t block) {
    const auto* reading = std::get_if<screen::Reading>(&player().screen());
    return reading && reading->event == event && reading->block == block;
  }
  std::vector<std::string> notices() {
    std::vector<std::string> texts;
    for (const Notice& notice : player().notices().shown()) texts.push_back(notice.text);
    return texts;
  }

  CollectedDiagnostics diagnostics;
  NoLoop loop;
  std::chrono::nanoseconds now{};
  std::optional<std::expected<std::vector<EventId>, std::string>> way;
  std::optional<StoryHost> host;
};

void PrintTo(const KindCase& kind, std::ostream* out) {
  *out << kind.name;
}

class EveryKind : public testing::TestWithParam<KindCase> {};
INSTANTIATE_TEST_SUITE_P(Kinds, EveryKind, testing::ValuesIn(kKinds),
                         [](const auto& info) { return std::string(info.param.name); });

// F5 loads the edited story and the reader stays where they were, in the dialog as it now reads.
TEST_P(EveryKind, F5KeepsThePlace) {
  test_support::TempDir dir;
  write_story(dir, GetParam().kind);
  HostedStory run(dir);
  ASSERT_TRUE(run.host);
  run.read_to_second_block();
  ASSERT_TRUE(run.player().unsaved());
  const PlayerBase* before = &run.player();
  const std::deque<HistoryEntry> history = run.player().history().entries();
  ASSERT_EQ(history.size(), 3u);

  write_story(dir, GetParam().kind,
              "# First\nAnn: One.\n\n# Second\nAnn: Two.\n\nBen: Three, now longer.\n");
  run.key(Key::f5);
  EXPECT_NE(&run.player(), before);
  EXPECT_TRUE(run.at(1, 1));
  EXPECT_EQ(run.player().dialogs().at(1).blocks[1].lines[0].text, "Three, now longer.");
  EXPECT_TRUE(run.player().unsaved());
  EXPECT_EQ(run.player().history().entries(), history);
  EXPECT_EQ(run.notices(), std::vector<std::string>{std::string(kReloadedText)});
  EXPECT_TRUE(run.diagnostics.lines.empty());
  // The story goes on from there, and back through the way it came.
  run.key(Key::left);
  EXPECT_TRUE(run.at(1, 0));
  run.key(Key::left);
  EXPECT_TRUE(run.at(0, 0));
}

// A dialog the reader is in that the story no longer has: the title, with a notice.
TEST_P(EveryKind, APlaceThatNoLongerFitsGoesToTheTitle) {
  test_support::TempDir dir;
  write_story(dir, GetParam().kind);
  HostedStory run(dir);
  ASSERT_TRUE(run.host);
  run.read_to_second_block();

  write_story(dir, GetParam().kind, kWithoutSecond);
  EXPECT_TRUE(run.host->reload());
  EXPECT_TRUE(std::holds_alternative<screen::Title>(run.player().screen()));
  EXPECT_FALSE(run.player().unsaved());
  EXPECT_EQ(run.notices(), std::vector<std::string>{std::string(kPlaceLostText)});
  // New plays the story as it now is.
  run.key(Key::right);
  EXPECT_TRUE(run.at(0, 0));
}

// --start-at: the shortest way is played unseen and the dialog is entered at its start.
TEST_P(EveryKind, StartAtEntersTheDialogByTheWayThere) {
  test_support::TempDir dir;
  write_story(dir, GetParam().kind);
  HostedStory run(dir, false, "Second");
  ASSERT_TRUE(run.host);
  ASSERT_TRUE(*run.way) << run.way->error();
  EXPECT_EQ(**run.way, (std::vector<EventId>{0, 1}));
  EXPECT_EQ(run.player().history().entries(),
            (std::deque<HistoryEntry>{{.event = 0, .block = 0}, {.event = 1, .block = 0}}));
  EXPECT_TRUE(run.at(1, 0));
  EXPECT_TRUE(run.player().unsaved());
  // The way is the story's own: back goes to First, then the title.
  run.key(Key::left);
  EXPECT_TRUE(run.at(0, 0));
  run.key(Key::left);
  EXPECT_TRUE(std::holds_alternative<screen::Title>(run.player().screen()));

  EXPECT_EQ(HostedStory(dir, false, "Third").way->error(), "Dialog Third cannot be reached");
}

// The way is the shortest one, and a dialog whose event never becomes possible has none.
TEST(StartAt, TakesTheShortestWay) {
  test_support::TempDir dir;
  write_story(dir, Kind::petri,
              "# First\nA: 1.\n\n# Detour\nA: 2.\n\n# Long\nA: 3.\n\n# Short\nA: 4.\n\n"
              "# Goal\nA: 5.\n\n# Island\nA: 6.\n");
  // First leads to Detour and Short; Detour to Long; Long and Short to Goal. Island needs a
  // token in place 5, which never has one.
  dir.write("tale.net",
            le32_words({6, 1, 0, 0, 0, 0, 0, 6,  //
                        1, 1, 1, 0, 1, 2, 1, 1, 1, 3, 1, 2, 1, 3, 1, 1, 1, 4, 1, 3, 1, 4, 1, 5}));
  dir.write("tale.names", "First\nDetour\nLong\nShort\nGoal\nIsland\n");
  HostedStory run(dir, false, "Goal");
  ASSERT_TRUE(run.host);
  ASSERT_TRUE(*run.way) << run.way->error();
  EXPECT_EQ(**run.way, (std::vector<EventId>{0, 3, 4}));
  EXPECT_TRUE(run.at(4, 0));
  EXPECT_EQ(run.player().history().entries(),
            (std::deque<HistoryEntry>{
                {.event = 0, .block = 0}, {.event = 3, .block = 0}, {.event = 4, .block = 0}}));
  EXPECT_EQ(HostedStory(dir, false, "Island").way->error(), "Dialog Island cannot be reached");
}

// A story that no longer loads: the old player goes on, and says why.
TEST(Reload, AStoryThatFailsToLoadKeepsTheOldOne) {
  test_support::TempDir dir;
  write_story(dir, Kind::multilinear);
  HostedStory run(dir);
  ASSERT_TRUE(run.host);
  run.read_to_second_block();
  PlayerBase* before = &run.player();

  dir.write("tale.pk", "# First\n### Deep\nAnn: One.\n");
  run.key(Key::f5);
  EXPECT_EQ(&run.player(), before);
  EXPECT_TRUE(run.at(1, 1));
  ASSERT_EQ(run.diagnostics.lines.size(), 1u);
  EXPECT_TRUE(run.diagnostics.lines[0].starts_with("Loading error: ")) << run.diagnostics.lines[0];
  EXPECT_EQ(run.notices(), run.diagnostics.lines);

  // Mended, it loads again, at the same place.
  write_story(dir, Kind::multilinear);
  EXPECT_TRUE(run.host->reload());
  EXPECT_TRUE(run.at(1, 1));
}

// The author changes the kind of the story: a player of the new kind, at the title.
TEST(Reload, AnotherKindOfStoryStartsAtTheTitle) {
  test_support::TempDir dir;
  write_story(dir, Kind::ordered);
  HostedStory run(dir);
  ASSERT_TRUE(run.host);
  run.read_to_second_block();

  write_story(dir, Kind::multilinear);
  EXPECT_TRUE(run.host->reload());
  EXPECT_NE(dynamic_cast<Player<MultilinearStory>*>(&run.player()), nullptr);
  EXPECT_TRUE(std::holds_alternative<screen::Title>(run.player().screen()));
  EXPECT_EQ(run.notices(), std::vector<std::string>{std::string(kPlaceLostText)});
}

// The warnings of a reload go to the diagnostics, and the first shows as a notice as well.
TEST(Reload, WarningsAreReportedAndTheFirstIsShown) {
  test_support::TempDir dir;
  write_story(dir, Kind::ordered);
  HostedStory run(dir);
  ASSERT_TRUE(run.host);
  dir.write("tale.pk", "# First\nAnn: One.\n- Colour:background 000\nMore.\n");
  EXPECT_TRUE(run.host->reload());
  EXPECT_EQ(run.diagnostics.lines,
            std::vector<std::string>{"Setting not available: Colour:background"});
  EXPECT_EQ(run.notices(), (std::vector<std::string>{std::string(kReloadedText),
                                                     "Setting not available: Colour:background"}));
}

// The pictures of the player that is replaced are let go on the canvas, and the new player reads
// them again (an edited picture shows as it now is).
TEST(Reload, PicturesAreLetGoAndReadAgain) {
  test_support::TempDir dir;
  write_story(dir, Kind::ordered);
  dir.write("tale.qlx",
            "# Image\n## scene\nview pic.png\n\n# Object\n## Background\nimage scene\n");
  HostedStory run(dir);
  ASSERT_TRUE(run.host);
  RecordingCanvas canvas = *RecordingCanvas::create({1280, 720});
  const std::string picture = dir.path() + "/pic.png";
  canvas.add_image(picture, 64, 36);
  run.host->draw(canvas);
  const std::size_t held = canvas.held_image_bytes();
  ASSERT_GT(held, 0u);
  EXPECT_TRUE(run.host->reload());
  run.host->draw(canvas);
  EXPECT_EQ(canvas.held_image_bytes(), held);
  EXPECT_EQ(canvas.load_requests(), (std::vector<std::string>{picture, picture}));
}

// With --watch, a change to a file of the story reloads it once its burst of changes is over,
// and the frame loop is asked to come back in time to see it.
TEST(Reload, WatchedFilesReloadAfterTheirChangesSettle) {
  test_support::TempDir dir;
  write_story(dir, Kind::multilinear);
  HostedStory run(dir, /*watch=*/true);
  ASSERT_TRUE(run.host);
  run.tick();
  EXPECT_EQ(run.host->next_update_due(), kWatchPollPeriod);  // a still title
  run.read_to_second_block();

  // A file of the story's directory that is not the story's changes nothing.
  dir.write("notes.txt", "to do\n");
  run.ticks(30);
  EXPECT_EQ(run.host->reloads(), 0u);

  // Three writes in a row are one reload, a quiet moment after the last.
  for (int i = 0; i < 3; ++i) {
    dir.write("tale.pk", "# First\nAnn: One.\n\n# Second\nAnn: Two.\n\nBen: Three!\n");
    run.tick();
  }
  EXPECT_LE(run.host->next_update_due(), kWatchQuiet);
  const int quiet_ticks = static_cast<int>(kWatchQuiet / std::chrono::nanoseconds(16'666'667));
  run.ticks(quiet_ticks - 2);
  EXPECT_EQ(run.host->reloads(), 0u);
  // However many updates come at once, the quiet is the clock's.
  for (int i = 0; i < 20; ++i) run.host->update(kTick);
  EXPECT_EQ(run.host->reloads(), 0u);
  run.ticks(4);
  EXPECT_EQ(run.host->reloads(), 1u);
  EXPECT_TRUE(run.at(1, 1));
  EXPECT_EQ(run.player().dialogs().at(1).blocks[1].lines[0].text, "Three!");

  // The description, in a directory of its own now, is watched as the story now stands.
  std::filesystem::create_directory(dir.path() + "/events");
  dir.write("events/tale.mld", "# First\nstep: a > b\n\n# Second\nstep: b > c\n");
  dir.write("tale.qlx", "# Path\nmultilinear events\naspects tale.aspects\n");
  run.ticks(quiet_ticks + 4);
  EXPECT_EQ(run.host->reloads(), 2u);
  dir.write("events/more.mld", "# Third\nstep: c > d\n");
  run.ticks(quiet_ticks + 4);
  EXPECT_EQ(run.host->reloads(), 3u);
}

// Without --watch the host sleeps as long as its player does.
TEST(Reload, WithoutWatchTheLoopWaitsAsThePlayerDoes) {
  test_support::TempDir dir;
  write_story(dir, Kind::ordered);
  HostedStory run(dir);
  ASSERT_TRUE(run.host);
  run.tick();
  EXPECT_EQ(run.host->next_update_due(), kNoUpdateDue);  // a still title
  run.key(Key::right);
  EXPECT_EQ(run.host->next_update_due(), run.player().next_update_due());
}

}  // namespace
}  // namespace quillon
