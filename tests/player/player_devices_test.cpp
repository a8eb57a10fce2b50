// The reader's switches beside the story: the full screen (F11, Alt+Enter), which the player
// asks of the loop, the mute (M) and the sound volume, which it hands to the sound output; each
// remembered in the reader's settings file.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "player/player.hpp"
#include "support/player_reader.hpp"
#include "util/files.hpp"

namespace quillon {
namespace {

struct Switches : ReaderTest<OrderedStory> {
  void SetUp() override {
    test_support::write_story(dir, "# User\nletter-speed 1 2\n", "Ann: Hello there.\n\nBen: Hi.\n");
  }
  std::string settings_file() const { return read_file(dir.path() + "/tale.usr").value_or(""); }
  void alt_enter() {
    reader.modifiers.alt = true;
    reader.key(Key::enter);
    reader.modifiers.alt = false;
  }
};

TEST_F(Switches, F11AndAltEnterSwitchTheFullScreenInEveryLayerAndTheFileRemembersIt) {
  reader.start();
  reader.key(Key::f11);
  EXPECT_EQ(reader.loop.fullscreen_requests, std::vector<bool>{true});
  EXPECT_EQ(settings_file(), "show-controls 1\nletter-speed 1\nfullscreen 1\n");
  // The title menu did not take the key as anything else.
  EXPECT_TRUE(reader.on<screen::Title>());
  EXPECT_TRUE(reader.sounds.empty());

  // Alt+Enter in the save list switches back and saves nothing.
  reader.right();
  reader.control_key('s', true);
  ASSERT_TRUE(reader.overlay<overlay::SaveList>());
  alt_enter();
  EXPECT_EQ(reader.loop.fullscreen_requests, (std::vector<bool>{true, false}));
  EXPECT_TRUE(reader.overlay<overlay::SaveList>());
  EXPECT_FALSE(std::filesystem::exists(dir.path() + "/tale.saves/quick.sav"));
  EXPECT_EQ(settings_file(), "show-controls 1\nletter-speed 1\n");

  // A held key repeats: that switches nothing.
  reader.event(KeyInput{Key::f11, "", true, true});
  EXPECT_EQ(reader.loop.fullscreen_requests.size(), 2u);
  // Enter without Alt is the save list's own.
  reader.key(Key::enter);
  EXPECT_TRUE(std::filesystem::exists(dir.path() + "/tale.saves/quick.sav"));
  EXPECT_EQ(reader.loop.fullscreen_requests.size(), 2u);
}

TEST_F(Switches, AFullScreenTheWindowSystemRefusesIsNotRemembered) {
  dir.write("tale.usr", "show-controls 1\nletter-speed 2\nfullscreen 1\n");
  reader.start();
  // The window opened filling the screen (the shell read the file); F11 asks for the window.
  reader.loop.refuse_fullscreen = true;
  reader.key(Key::f11);
  EXPECT_EQ(reader.loop.fullscreen_requests, std::vector<bool>{false});
  EXPECT_EQ(settings_file(), "show-controls 1\nletter-speed 2\nfullscreen 1\n");
  reader.loop.refuse_fullscreen = false;
  reader.key(Key::f11);
  EXPECT_EQ(reader.loop.fullscreen_requests, (std::vector<bool>{false, false}));
  EXPECT_EQ(settings_file(), "show-controls 1\nletter-speed 2\n");
}

TEST_F(Switches, F11GoesTheWayTheWindowIsWhenFullScreenWasLeftByOtherMeans) {
  reader.loop.window_fullscreen = false;
  reader.start();
  reader.key(Key::f11);
  EXPECT_EQ(reader.loop.fullscreen_requests, std::vector<bool>{true});
  // The window manager (or the browser's Escape) gives the window back: one F11 fills the
  // screen again, and the file says so.
  reader.loop.window_fullscreen = false;
  reader.key(Key::f11);
  EXPECT_EQ(reader.loop.fullscreen_requests, (std::vector<bool>{true, true}));
  EXPECT_EQ(settings_file(), "show-controls 1\nletter-speed 1\nfullscreen 1\n");
}

TEST_F(Switches, AWindowThatOpenedWindowedDespiteTheFileFillsTheScreenOnTheFirstF11) {
  dir.write("tale.usr", "show-controls 1\nletter-speed 2\nfullscreen 1\n");
  reader.loop.window_fullscreen = false;
  reader.start();
  reader.key(Key::f11);
  EXPECT_EQ(reader.loop.fullscreen_requests, std::vector<bool>{true});
  EXPECT_EQ(settings_file(), "show-controls 1\nletter-speed 2\nfullscreen 1\n");
  reader.key(Key::f11);
  EXPECT_EQ(reader.loop.fullscreen_requests, (std::vector<bool>{true, false}));
  EXPECT_EQ(settings_file(), "show-controls 1\nletter-speed 2\n");
}

TEST_F(Switches, MMutesAndUnmutesEverySoundAndTheFileRemembersIt) {
  reader.start();
  EXPECT_EQ(reader.volume, 1.0f);
  reader.key(Key::character, "m");
  EXPECT_EQ(reader.volume, 0.0f);
  EXPECT_EQ(settings_file(), "show-controls 1\nletter-speed 1\nmute 1\n");
  // In an overlay too, and with Shift (the key's text is the same).
  reader.key(Key::escape);
  reader.modifiers.shift = true;
  reader.key(Key::character, "m");
  reader.modifiers.shift = false;
  EXPECT_EQ(reader.volume, 1.0f);
  EXPECT_EQ(reader.sounds.back(), InterfaceSound::navigate);  // the reader hears it is back
  EXPECT_EQ(settings_file(), "show-controls 1\nletter-speed 1\n");
  EXPECT_TRUE(reader.overlay<overlay::PauseMenu>());

  // Control+M is no shortcut, and a held M does not flip back and forth.
  reader.key(Key::escape);
  reader.control_key('m');
  reader.event(KeyInput{Key::character, "m", true, true});
  EXPECT_EQ(reader.volume, 1.0f);

  // The next start is silent from the first sound on.
  reader.key(Key::character, "M");
  Reader<OrderedStory> again{dir};
  again.start();
  EXPECT_EQ(again.volume, 0.0f);
}

TEST(SoundVolume, TheSettingsRowScalesEverySoundAndItsOwnSoundPlaysAtTheNewVolume) {
  test_support::TempDir dir;
  test_support::write_story(dir, "# User\nsound-volume 0..1\n", "Ann: Hello there.\n");
  dir.write("tale.usr", "show-controls 1\nsound-volume 0.5\n");
  Reader<OrderedStory> reader{dir};
  reader.start();
  EXPECT_EQ(reader.volume, 0.5f);
  reader.key(Key::escape);
  reader.key(Key::down);  // History
  reader.key(Key::down);  // Settings
  reader.right();
  ASSERT_TRUE(reader.overlay<overlay::SettingsMenu>());
  reader.left();
  EXPECT_FLOAT_EQ(reader.volume, 0.4f);
  EXPECT_EQ(reader.sounds.back(), InterfaceSound::navigate);
  for (int i = 0; i < 6; ++i) reader.left();
  EXPECT_EQ(reader.volume, 0.0f);
  // Muting and unmuting come back to the row's volume, not to full.
  reader.key(Key::character, "m");
  reader.key(Key::character, "m");
  EXPECT_EQ(reader.volume, 0.0f);
  reader.right();
  EXPECT_FLOAT_EQ(reader.volume, 0.1f);
  reader.key(Key::escape);
  EXPECT_EQ(read_file(dir.path() + "/tale.usr").value_or(""),
            "show-controls 1\nsound-volume 0.1\n");

  // Without the row, full volume.
  test_support::TempDir plain;
  plain.write("tale.qlx", "");
  plain.write("tale.pk", "Ann: Hello there.\n");
  plain.write("tale.usr", "show-controls 1\nsound-volume 0.5\n");
  Reader<OrderedStory> full{plain};
  full.start();
  EXPECT_EQ(full.volume, 1.0f);
}

}  // namespace
}  // namespace quillon
