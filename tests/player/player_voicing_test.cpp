// Self-voicing as the reader hears it: what is said for each block, screen and list, when it is
// cut, how auto mode waits for it, and what happens without a speech library. The speech is a
// fake that records each utterance (support/player_reader.hpp).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/player_reader.hpp"
#include "util/files.hpp"

namespace quillon {
namespace {

using Said = std::vector<std::string>;

constexpr const char* kConfig =
    "# Title\ntitle The Tale\n# Path\nmultilinear tale.mld\naspects tale.aspects\n"
    "# Character\n## Ann\nname Ann Lee\ndescription Keeps the /lamp/.\n# User\nletter-speed 0.5 1 "
    "2\n";

struct Voicing : ReaderTest<MultilinearStory> {
  void SetUp() override {
    dir.write("tale.qlx", kConfig);
    dir.write("tale.aspects", "road: start\n");
    dir.write("tale.mld",
              "# Intro\nroad: start > middle\n\n# Left\nroad: middle > left\n\n"
              "# Right\nroad: middle > right\n");
    dir.write("tale.pk",
              "# Intro\nAnn: *Welcome* to /the/ tale\\*.\nSecond _line_.\n\n: Narration here.\n\n"
              "# Left\nAnn: Go left.\nIt is `dark`.\n\n# Right\nBen: Go right.\n");
  }
  // Starts with self-voicing on, as the settings file says.
  void start_voicing() {
    dir.write("tale.usr", "self-voicing 1\n");
    reader.start();
  }
  // What was said since the last call.
  Said heard() {
    Said said = std::move(reader.speech.said);
    reader.speech.said.clear();
    return said;
  }
};

TEST_F(Voicing, EachBlockIsSaidWithItsSpeakersNameAndWithoutMarkup) {
  start_voicing();
  EXPECT_EQ(heard(), (Said{"The Tale\nNew"}));
  reader.right();  // New
  EXPECT_EQ(heard(), (Said{"Ann Lee\nWelcome to the tale*.\nSecond line."}));
  EXPECT_TRUE(reader.speech.speaking);
  // An advance stops the speech; one that completes the block being revealed says nothing new.
  const int stops = reader.speech.stops;
  reader.right();
  EXPECT_EQ(reader.speech.stops, stops + 1);
  EXPECT_FALSE(reader.speech.speaking);
  EXPECT_EQ(heard(), Said{});
  reader.right();
  EXPECT_EQ(heard(), (Said{"Narration here."}));
  // Back to the previous block: it is said again.
  reader.left();
  EXPECT_EQ(heard(), (Said{"Ann Lee\nWelcome to the tale*.\nSecond line."}));
  reader.right();
  reader.right();  // the narration complete
  heard();

  // The choice list: its title, then each option as the selection reaches it.
  reader.right();
  ASSERT_TRUE(reader.on<screen::Choosing>());
  EXPECT_EQ(heard(), (Said{"2 choices"}));
  reader.key(Key::down);
  reader.key(Key::down);
  reader.key(Key::down);
  EXPECT_EQ(heard(), (Said{"Ann Lee\nGo left.", "Ben\nGo right.", "Ann Lee\nGo left."}));
  // Chosen, its first line was heard as the option: the block goes on from its second.
  reader.right();
  EXPECT_EQ(heard(), (Said{"Ann Lee\nIt is dark."}));
  reader.seconds(1);  // into the dialog box
  EXPECT_EQ(heard(), Said{});
  reader.right();
  reader.right();
  ASSERT_TRUE(reader.on<screen::Ending>());
  EXPECT_EQ(heard(), (Said{"The End"}));
  reader.key(Key::down);
  EXPECT_EQ(heard(), (Said{"Restart"}));
}

TEST_F(Voicing, EachListSaysItsTitleThenItsSelection) {
  start_voicing();
  reader.right();
  heard();
  reader.key(Key::escape);
  EXPECT_EQ(heard(), (Said{"Paused\nResume"}));
  reader.key(Key::down);
  reader.key(Key::down);
  reader.key(Key::down);
  EXPECT_EQ(heard(), (Said{"History", "Characters", "Settings"}));
  reader.right();
  EXPECT_EQ(heard(), (Said{"Settings\nText Speed, 1.0 times"}));
  reader.right();  // the value, as it changes
  EXPECT_EQ(heard(), (Said{"Text Speed, 2.0 times"}));
  reader.right();  // already the last preset: nothing changed, nothing said
  EXPECT_EQ(heard(), Said{});
  reader.key(Key::escape);
  EXPECT_EQ(heard(), (Said{"Paused\nResume"}));
  reader.key(Key::up);  // Exit
  reader.key(Key::up);  // Main Menu
  reader.key(Key::up);  // Load
  reader.key(Key::up);  // Save
  EXPECT_EQ(heard(), (Said{"Exit", "Main Menu", "Load", "Save"}));
  reader.right();
  EXPECT_EQ(heard(), (Said{"Save Game\nQuick Save, Empty"}));
  reader.key(Key::down);
  EXPECT_EQ(heard(), (Said{"Slot 1, Empty"}));
  reader.key(Key::escape);
  heard();
  reader.key(Key::escape);  // back to the story: the block is said again
  EXPECT_EQ(heard(), (Said{"Ann Lee\nWelcome to the tale*.\nSecond line."}));
  // The characters screen and the unsaved-progress question.
  reader.key(Key::escape);
  reader.key(Key::down);
  reader.key(Key::down);
  EXPECT_EQ(heard(), (Said{"Paused\nResume", "History", "Characters"}));
  reader.right();
  EXPECT_EQ(heard(), (Said{"Characters\nAnn Lee, Keeps the lamp."}));
  reader.key(Key::escape);
  heard();
  reader.event(CloseRequested{});
  EXPECT_EQ(heard(), (Said{"Unsaved Progress\nSave and Exit"}));
  reader.key(Key::down);
  EXPECT_EQ(heard(), (Said{"Exit without Saving"}));
}

TEST_F(Voicing, VSwitchesItAndTheSettingsFileRemembers) {
  reader.start();
  reader.right();
  EXPECT_EQ(reader.speech.opened, 0);  // nothing opened while it is off
  reader.key(Key::character, "v");
  EXPECT_EQ(reader.speech.opened, 1);
  // The notice, then where the reader is.
  EXPECT_EQ(heard(), (Said{"Self-voicing on\nAnn Lee\nWelcome to the tale*.\nSecond line."}));
  EXPECT_EQ(read_file(dir.path() + "/tale.usr").value(),
            "show-controls 1\nletter-speed 1\nself-voicing 1\n");
  EXPECT_EQ(reader.speech_language, "en");
  // Notices are said too.
  reader.control_key('s');
  EXPECT_EQ(heard(), (Said{"Saved to Quick Save"}));
  reader.key(Key::character, "V");
  EXPECT_FALSE(reader.speech.speaking);
  reader.right();
  EXPECT_EQ(heard(), Said{});
  EXPECT_EQ(read_file(dir.path() + "/tale.usr").value(), "show-controls 1\nletter-speed 1\n");
  EXPECT_TRUE(reader.diagnostics.lines.empty());
}

TEST_F(Voicing, AutoModeWaitsForTheSpeechToEnd) {
  start_voicing();
  reader.right();
  reader.right();  // the block complete, still being said
  reader.speech.speaking = true;
  reader.key(Key::space);
  // Well past the automatic advance's 2 s, the block stays while it is being said.
  reader.seconds(5);
  EXPECT_EQ(reader.reading().block, 0u);
  // Once it has been heard the story moves on a moment later.
  reader.speech.speaking = false;
  reader.seconds(0.45f);
  EXPECT_EQ(reader.reading().block, 0u);
  reader.seconds(0.1f);
  EXPECT_EQ(reader.reading().block, 1u);
  EXPECT_EQ(heard().back(), "Narration here.");
  // Not said, the auto mode keeps its time: the narration's reveal, then its 2 s.
  reader.key(Key::character, "v");
  reader.seconds(2.5f);
  EXPECT_TRUE(reader.on<screen::Reading>());
  EXPECT_EQ(reader.reading().block, 1u);
  reader.speech.speaking = true;  // whatever is still heard does not hold it either
  reader.seconds(0.5f);
  EXPECT_TRUE(reader.on<screen::Choosing>());
}

TEST_F(Voicing, WithoutSpeechItSaysSoOnceAndTheStoryGoesOn) {
  std::string config = kConfig;
  config.replace(config.find("title The Tale"), 14, "title The Tale\nlanguage xx");
  dir.write("tale.qlx", config);
  reader.speech.refuse = "no voice for language xx";
  reader.start();
  reader.key(Key::character, "v");
  EXPECT_EQ(reader.speech_language, "xx");
  reader.key(Key::character, "v");
  reader.key(Key::character, "v");
  EXPECT_EQ(reader.speech.opened, 1);
  EXPECT_EQ(reader.diagnostics.lines,
            (std::vector<std::string>{"Self-voicing unavailable: no voice for language xx"}));
  reader.right();
  EXPECT_TRUE(reader.on<screen::Reading>());
  EXPECT_TRUE(reader.player->user_settings().self_voicing());
}

}  // namespace
}  // namespace quillon
