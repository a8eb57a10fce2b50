// A reader plays small stories of every kind in a real window: from New through a choice to the
// ending, back through the choice, saving and loading, the settings menu, hiding the toolbar,
// auto mode and quitting through the "Unsaved Progress" dialog. What is checked is what a
// reader can observe: pixels of the window, the bytes of the save and settings files, the
// messages on standard error and the exit status.
//
// Every dialog paints the background in a colour of its own, so one pixel tells which dialog
// is on screen; the title, choice and ending screens keep the story's grey and differ in their
// boxes (the choices are spoken by a character whose choice boxes are green).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "e2e/reader.hpp"
#include "e2e/window_process.hpp"
#include "support/audio_capture.hpp"
#include "support/little_endian.hpp"
#include "support/temp_dir.hpp"

namespace quillon {
namespace {

using test_support::le32;
using test_support::le32_words;
using test_support::le64;

using test_support::Reader;
using test_support::Rgb;

// 16 x 9 view units of 40 pixels.
constexpr int kWidth = 640;
constexpr int kHeight = 360;

constexpr Rgb kGrey{0x30, 0x30, 0x30};     // the configuration's background
constexpr Rgb kStart{0x80, 0x00, 0x00};    // while the dialog Start is read
constexpr Rgb kLeft{0x00, 0x80, 0x00};     // Left
constexpr Rgb kRight{0x00, 0x00, 0x80};    // Right
constexpr Rgb kEnd{0x80, 0x80, 0x00};      // End
constexpr Rgb kChoice{0x00, 0xc0, 0x00};   // a choice box of Cho, not selected
constexpr Rgb kItem{0x00, 0x00, 0x00};     // a title or ending item, not selected
constexpr Rgb kMagenta{0xff, 0x00, 0xff};  // the toolbar

// Probes: a corner of the scene; the right part of the first and third list box (the first
// box is centred 3 units above the centre, 8 units wide, 0.5 high); a gap between toolbar
// buttons 0 and 1 near the toolbar's top.
constexpr int kCornerX = 4, kCornerY = 4;
constexpr int kBoxX = 460, kFirstBoxY = 60, kThirdBoxY = 140;
constexpr int kToolbarX = 201, kToolbarY = 343;
// Centres of toolbar buttons 1 (back) and 2 (forward).
constexpr int kBackButtonX = 218, kForwardButtonX = 252, kButtonY = 348;

enum class Kind { ordered, petri, multilinear };

std::string kind_name(Kind kind) {
  switch (kind) {
    case Kind::ordered:
      return "Ordered";
    case Kind::petri:
      return "Petri";
    case Kind::multilinear:
      return "Multilinear";
  }
  return {};
}

// The four dialogs; the ordered story plays them in file order, the others choose between
// Left and Right after Start and join again in End. Each colour is set after the block's last
// line, so it shows when the block is complete and the next advance leaves the dialog.
constexpr const char* kDialogs = R"(# Start
Ann: Start.
 Second line.
- Color:background 800000

# Left
Cho: Go left.
- Color:background 008000

# Right
Cho: Go right.
- Color:background 000080

# End
Ann: The end.
- Color:background 808000
)";

constexpr const char* kCommonConfig = R"(# Title
title

# Size
size 16 9 40

# Path
story scenes

# Timing
letter 0
line 0
select 0.05
auto-next 0.3

# Color
background 303030

# Character
## Cho
Color:choice-default-text-fill 00c000

# Style
toolbar-background ff00ff

# User
letter-speed 0.5 1 2
show-controls 0 1
)";

void write_story(const test_support::TempDir& dir, Kind kind) {
  dir.write("scenes/story.pk", kDialogs);
  std::string paths;
  switch (kind) {
    case Kind::ordered:
      dir.write("order.txt", "story.pk\n");
      paths = "order order.txt\n";
      break;
    case Kind::petri:
      // Places: ready, crossing, chosen, done. Start takes ready to crossing; Left and Right
      // both take crossing to chosen; End takes chosen to done.
      dir.write("story.net", le32_words({4, 1, 0, 0, 0, 4,  //
                                         1, 1, 1, 0,        // Start
                                         1, 2, 1, 1,        // Left
                                         1, 2, 1, 1,        // Right
                                         1, 3, 1, 2}));     // End
      dir.write("story.names", "story#Start\nstory#Left\nstory#Right\nstory#End\n");
      paths = "net story.net\nnames story.names\n";
      break;
    case Kind::multilinear:
      dir.write("events/story.mld",
                "# Start\nstep: > start\n\n"
                "# Left\nstep: start > chosen\npath: > left\n\n"
                "# Right\nstep: start > chosen\npath: > right\n\n"
                "# End\nstep: chosen > end\n");
      paths = "multilinear events\n";
      break;
  }
  dir.write("story.qlx", std::string(kCommonConfig) + "\n# Path\n" + paths);
}

// The quick save while the first block of Left is read: the story's record, then tag 4, the
// event of Left and block 0.
std::string quick_save_in_left(Kind kind) {
  switch (kind) {
    case Kind::ordered:  // position 2, event 1
      return le64(2) + '\x04' + le64(1) + le64(0);
    case Kind::petri:  // call counts of the four transitions, event 1 in 32 bits
      return le32_words({4}) + le64(1) + le64(1) + le64(0) + le64(0) + '\x04' + le32_words({1}) +
             le64(0);
    case Kind::multilinear:  // step at "chosen" (value 2), path at "left" (1); event 1
      return le32_words({2}) + le64(2) + le64(1) + '\x04' + le64(1) + le64(0);
  }
  return {};
}

class ReadingE2e : public ::testing::TestWithParam<Kind> {
 protected:
  static void SetUpTestSuite() { xvfb_ = new test_support::Xvfb(); }
  static void TearDownTestSuite() {
    delete xvfb_;
    xvfb_ = nullptr;
  }
  void SetUp() override {
    ASSERT_FALSE(xvfb_->display().empty()) << "Xvfb did not start";
    Reader::park_pointer(*xvfb_);
    write_story(dir_, GetParam());
  }

  // Starts the program on the fixture with its sound going to a file.
  void start(std::vector<std::string> env = {}) {
    if (env.empty()) {
      env = {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + dir_.path() + "/audio.raw"};
    }
    quillon_ = std::make_unique<test_support::QuillonProcess>(
        *xvfb_, dir_.path(), std::vector<std::string>{"story.qlx"}, dir_.path() + "/err.txt", env);
    reader_ = std::make_unique<Reader>(*xvfb_, *quillon_, kWidth, kHeight);
    ASSERT_TRUE(reader_->open()) << quillon_->err();
  }

  bool branches() const { return GetParam() != Kind::ordered; }

  // --- what the reader sees -------------------------------------------------------------------
  bool see_background(Rgb colour) { return reader_->wait_for_pixel(kCornerX, kCornerY, colour); }
  bool see_title() {
    return reader_->wait_for([](const Reader& r) {
      return r.at(kCornerX, kCornerY) == kGrey && r.at(kBoxX, kThirdBoxY) == kItem;
    });
  }
  bool see_choices() {
    return reader_->wait_for([](const Reader& r) {
      return r.at(kCornerX, kCornerY) == kGrey && r.at(kBoxX, kFirstBoxY) == kChoice;
    });
  }
  bool see_ending() {
    return reader_->wait_for([](const Reader& r) {
      return r.at(kCornerX, kCornerY) == kGrey && r.at(kBoxX, kFirstBoxY) == kItem &&
             r.at(kBoxX, kThirdBoxY) == kGrey;
    });
  }
  // The overlay darkens the whole scene while a menu or dialog is open: the background colour
  // `under` shows at less than half its brightness.
  bool see_overlay(Rgb under) {
    return reader_->wait_for([under](const Reader& r) {
      const Rgb c = r.at(kCornerX, kCornerY);
      return c != under && c.r <= under.r / 2 && c.g <= under.g / 2 && c.b <= under.b / 2;
    });
  }

  // From the title: New, then Start.
  void begin() {
    ASSERT_TRUE(see_title());
    reader_->key("Right");
    ASSERT_TRUE(see_background(kStart));
  }
  // From Start: on to Left (through the choice list where the story branches).
  void on_to_left() {
    reader_->key("Right");
    if (branches()) {
      ASSERT_TRUE(see_choices());
      choose(kLeft);
    }
    ASSERT_TRUE(see_background(kLeft));
  }
  // Selects a way in the choice list and takes it. The Petri net offers its enabled
  // transitions latest first (Right, Left); the multilinear story in event order (Left, Right).
  void choose(Rgb way) {
    const bool first = (way == kLeft) == (GetParam() != Kind::petri);
    reader_->key("Down");
    if (!first) reader_->key("Down");
    reader_->key("Right");
  }
  // From Left: on to End (the ordered story passes Right on the way).
  void on_to_end() {
    reader_->key("Right");
    if (!branches()) {
      ASSERT_TRUE(see_background(kRight));
      reader_->key("Right");
    }
    ASSERT_TRUE(see_background(kEnd));
  }

  std::string save_path() const { return dir_.path() + "/story.saves/quick.sav"; }

  static test_support::Xvfb* xvfb_;
  test_support::TempDir dir_;
  std::unique_ptr<test_support::QuillonProcess> quillon_;
  std::unique_ptr<Reader> reader_;
};

test_support::Xvfb* ReadingE2e::xvfb_ = nullptr;

TEST_P(ReadingE2e, PlaysFromNewThroughTheChoiceToTheEnding) {
  start();
  ASSERT_NO_FATAL_FAILURE(begin());
  ASSERT_NO_FATAL_FAILURE(on_to_left());
  ASSERT_NO_FATAL_FAILURE(on_to_end());
  reader_->key("Right");
  ASSERT_TRUE(see_ending());
  // Restart, Exit; Exit asks, because reading is progress; "Exit without Saving" ends the run.
  reader_->key("Down");
  reader_->key("Down");
  reader_->key("Right");
  ASSERT_TRUE(see_overlay(kGrey));
  reader_->key("Down");
  reader_->key("Right");
  EXPECT_EQ(quillon_->wait(), 0);
  EXPECT_EQ(quillon_->err(), "");
  EXPECT_FALSE(std::filesystem::exists(save_path()));
}

TEST_P(ReadingE2e, GoesBackThroughTheChoiceAndTakesTheOtherWay) {
  start();
  ASSERT_NO_FATAL_FAILURE(begin());
  ASSERT_NO_FATAL_FAILURE(on_to_left());
  // Back from the first block of Left shows Start again, complete.
  reader_->key("Left");
  ASSERT_TRUE(see_background(kStart));
  if (branches()) {
    // Forward again offers both ways; the second one is Right.
    reader_->key("Right");
    ASSERT_TRUE(see_choices());
    choose(kRight);
    ASSERT_TRUE(see_background(kRight));
    // Control+Left skips back over every dialog to the title menu.
    reader_->key("ctrl+Left");
  } else {
    reader_->key("Left");
  }
  ASSERT_TRUE(see_title());
  EXPECT_EQ(quillon_->err(), "");
}

TEST_P(ReadingE2e, SavesToTheQuickSlotAndLoadsItBack) {
  start();
  ASSERT_NO_FATAL_FAILURE(begin());
  ASSERT_NO_FATAL_FAILURE(on_to_left());
  reader_->key("ctrl+s");
  ASSERT_TRUE(test_support::poll_until([&] {
    return test_support::read_bytes(save_path()).value_or("") == quick_save_in_left(GetParam());
  })) << test_support::read_bytes(save_path()).value_or("(no file)").size();
  ASSERT_NO_FATAL_FAILURE(on_to_end());
  // Control+Shift+O loads the quick slot: Left again.
  reader_->key("ctrl+shift+o");
  ASSERT_TRUE(see_background(kLeft));
  // The load list (Control+O) opens on the quick slot; Enter asks first, as the reading since
  // is no save's, and Yes (Up from No, then Enter) loads it.
  ASSERT_NO_FATAL_FAILURE(on_to_end());
  reader_->key("ctrl+o");
  ASSERT_TRUE(see_overlay(kEnd));
  reader_->key("Return");
  reader_->key("Up");
  reader_->key("Return");
  ASSERT_TRUE(see_background(kLeft));
  // Saved progress: a close request ends the run at once.
  EXPECT_EQ(quillon_->terminate(), 0);
  EXPECT_EQ(quillon_->err(), "");
}

// Control+S leaves a picture beside the slot: the screen a sixth of the window's size, without
// the toolbar; the slot's bytes are those of any save, and the load list shows the picture
// right of its rows.
TEST_P(ReadingE2e, ASaveLeavesItsPictureWhichTheLoadListShows) {
  start();
  ASSERT_NO_FATAL_FAILURE(begin());
  ASSERT_NO_FATAL_FAILURE(on_to_left());
  reader_->key("ctrl+s");
  const std::string picture = dir_.path() + "/story.saves/quick.png";
  ASSERT_TRUE(test_support::poll_until(
      [&] { return xvfb_->run("identify -format %wx%h " + picture) == "107x60"; }));
  EXPECT_EQ(test_support::read_bytes(save_path()), quick_save_in_left(GetParam()));
  const std::string rgb = xvfb_->run("convert " + picture + " -depth 8 rgb:-");
  ASSERT_EQ(rgb.size(), 107u * 60 * 3);
  const auto at = [&](int x, int y) {
    const std::size_t i = (static_cast<std::size_t>(y) * 107 + x) * 3;
    return Rgb{static_cast<std::uint8_t>(rgb[i]), static_cast<std::uint8_t>(rgb[i + 1]),
               static_cast<std::uint8_t>(rgb[i + 2])};
  };
  EXPECT_EQ(at(2, 2), kLeft) << to_string(at(2, 2));
  // Where the toolbar is in the window, the picture shows the scene behind it.
  EXPECT_EQ(at(40, 58), kLeft) << to_string(at(40, 58));

  reader_->key("ctrl+o");
  ASSERT_TRUE(see_overlay(kLeft));
  // The picture spans about x 508 to 612 and y 33 to 91 (Layout:Menu 8 units wide, 40 pixels
  // a unit), over the darkened scene.
  ASSERT_TRUE(reader_->wait_for([](const Reader& r) {
    const Rgb c = r.at(530, 45);
    return c.r < 12 && c.b < 12 && c.g > 116 && c.g < 140;
  })) << to_string(reader_->at(530, 45));
  EXPECT_EQ(quillon_->err(), "");
}

TEST_P(ReadingE2e, TheSettingsMenuWritesTheSettingsFile) {
  start();
  ASSERT_NO_FATAL_FAILURE(begin());
  // Pause menu: Resume, History, Settings, Save, Load, Main Menu, Exit (no characters are
  // described).
  reader_->key("Escape");
  ASSERT_TRUE(see_overlay(kStart));
  reader_->key("Down");
  reader_->key("Down");
  reader_->key("Right");
  // Text speed from 1 to the next preset, 2; then the controls off.
  reader_->key("Right");
  reader_->key("Down");
  reader_->key("Left");
  reader_->key("Escape");
  const std::string settings = dir_.path() + "/story.usr";
  ASSERT_TRUE(
      test_support::poll_until([&] { return test_support::read_bytes(settings).has_value(); }));
  ASSERT_TRUE(test_support::poll_until([&] {
    return test_support::read_bytes(settings) ==
           "show-controls 0\nletter-speed 2\nshow-controls 0\n";
  })) << test_support::read_bytes(settings).value_or("");
  // Back in the pause menu; Resume shows the story without the toolbar.
  reader_->key("Right");
  ASSERT_TRUE(see_background(kStart));
  EXPECT_NE(reader_->at(kToolbarX, kToolbarY), kMagenta);
  EXPECT_EQ(quillon_->err(), "");
}

TEST_P(ReadingE2e, ControlHHidesTheToolbarAndClicksThenAdvance) {
  start();
  ASSERT_TRUE(see_title());
  ASSERT_TRUE(reader_->wait_for_pixel(kToolbarX, kToolbarY, kMagenta));
  reader_->key("ctrl+h");
  ASSERT_TRUE(reader_->wait_for_pixel(kToolbarX, kToolbarY, kGrey));
  reader_->key("ctrl+h");
  ASSERT_TRUE(reader_->wait_for_pixel(kToolbarX, kToolbarY, kMagenta));
  reader_->key("Right");
  ASSERT_TRUE(see_background(kStart));
  // With the toolbar shown its forward button advances and its back button goes back...
  reader_->click(kForwardButtonX, kButtonY);
  ASSERT_TRUE(branches() ? see_choices() : see_background(kLeft));
  reader_->click(kBackButtonX, kButtonY);
  ASSERT_TRUE(see_background(kStart));
  // ...hidden, a click on the same place is a click on the scene: forward.
  reader_->key("ctrl+h");
  ASSERT_TRUE(reader_->wait_for_pixel(kToolbarX, kToolbarY + 10, kStart));
  reader_->click(kBackButtonX, kButtonY);
  ASSERT_TRUE(branches() ? see_choices() : see_background(kLeft));
  EXPECT_EQ(quillon_->err(), "");
}

TEST_P(ReadingE2e, AutoModeReadsOnByItself) {
  start();
  ASSERT_NO_FATAL_FAILURE(begin());
  reader_->key("space");
  // Auto mode advances 0.3 s after a block is complete; it waits at a choice list.
  if (branches()) {
    ASSERT_TRUE(see_choices());
    choose(kLeft);
  }
  ASSERT_TRUE(see_ending());
  EXPECT_EQ(quillon_->err(), "");
}

TEST_P(ReadingE2e, QuitsThroughTheUnsavedProgressDialog) {
  start();
  ASSERT_NO_FATAL_FAILURE(begin());
  // A close request with unsaved progress asks; Escape keeps reading.
  quillon_->request_close();
  ASSERT_TRUE(see_overlay(kStart));
  EXPECT_TRUE(quillon_->running());
  reader_->key("Escape");
  ASSERT_TRUE(see_background(kStart));
  // Asked again, "Save and Exit" writes the quick slot and ends the run.
  quillon_->request_close();
  ASSERT_TRUE(see_overlay(kStart));
  reader_->key("Right");
  EXPECT_EQ(quillon_->wait(), 0);
  const auto saved = test_support::read_bytes(save_path());
  ASSERT_TRUE(saved.has_value());
  // While Start's block is read: tag 4 with Start's event (0) and block 0 end the file.
  const std::size_t event_size = GetParam() == Kind::petri ? 4 : 8;
  EXPECT_EQ(saved->substr(saved->size() - 9 - event_size),
            '\x04' + std::string(event_size, '\0') + le64(0));
  EXPECT_EQ(quillon_->err(), "");
}

// The sounds, on the ordered story: the disk driver writes what the program plays to a file.
using SoundE2e = ReadingE2e;

TEST_P(SoundE2e, ControlSPlaysTheTwoNotesOfTheSaveSound) {
  start();
  ASSERT_TRUE(see_title());
  // The only sound of the run: saving at the title menu.
  reader_->key("ctrl+s");
  const std::string capture = dir_.path() + "/audio.raw";
  std::vector<float> samples;
  std::vector<test_support::CapturedNote> notes;
  ASSERT_TRUE(test_support::poll_until([&] {
    samples = test_support::read_float_samples(capture);
    notes = test_support::find_notes(samples);
    return notes.size() >= 2 && notes[1].size() >= 4000;
  })) << notes.size();
  ASSERT_EQ(notes.size(), 2u);
  const std::span<const float> played(samples);
  // 440 Hz gliding up by 200 Hz per second, then 0.12 s after its start a 660 Hz note.
  EXPECT_NEAR(test_support::zero_crossing_frequency(played.subspan(notes[0].start, 441), 44100),
              441, 5);
  EXPECT_NEAR(test_support::zero_crossing_frequency(played.subspan(notes[1].start, 4000), 44100),
              660, 5);
  EXPECT_EQ(notes[1].start - notes[0].start, 5292u);
  // Saved at the title menu: the ordered story's position 0, then tag 0.
  EXPECT_EQ(test_support::read_bytes(save_path()), le64(0) + '\0');
  EXPECT_EQ(quillon_->terminate(), 0);
  EXPECT_EQ(quillon_->err(), "");
}

TEST_P(SoundE2e, WithoutAnAudioDeviceTheStoryPlaysSilently) {
  start({"SDL_AUDIODRIVER=nonexistent"});
  ASSERT_NO_FATAL_FAILURE(begin());
  ASSERT_NO_FATAL_FAILURE(on_to_left());
  const std::string err = quillon_->err();
  EXPECT_EQ(err.rfind("Audio initialization error: ", 0), 0u) << err;
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  EXPECT_EQ(err.back(), '\n');
}

// The pointer where a reader leaves it, on the ordered story.
using PointerE2e = ReadingE2e;

TEST_P(PointerE2e, APointerRestingInTheWindowLeavesTheKeyboardItsFirstItem) {
  // Where the window will open (centred on the 1600 x 1000 screen), below the title menu's
  // items: the window appears under the pointer.
  xvfb_->run("xdotool mousemove 800 520");
  start();
  ASSERT_TRUE(reader_->pointer_inside());
  ASSERT_TRUE(see_title());
  reader_->key("Right");  // New, still selected
  ASSERT_TRUE(see_background(kStart));
  EXPECT_EQ(quillon_->err(), "");
}

TEST_P(PointerE2e, AClickOnASlotOfTheSaveListOpenedUnderThePointerSavesToThatSlot) {
  start();
  ASSERT_NO_FATAL_FAILURE(begin());
  // Slot 2 is the third of the eleven rows of 0.35 units stacked 0.7 apart round the centre.
  reader_->move_pointer(kWidth / 2, kHeight / 2 - 84);
  reader_->key("ctrl+shift+s");
  ASSERT_TRUE(see_overlay(kStart));
  reader_->click_in_place();
  ASSERT_TRUE(see_background(kStart));
  ASSERT_TRUE(test_support::poll_until(
      [&] { return std::filesystem::exists(dir_.path() + "/story.saves/2.sav"); }));
  EXPECT_FALSE(std::filesystem::exists(save_path()));
  EXPECT_EQ(quillon_->err(), "");
}

INSTANTIATE_TEST_SUITE_P(OrderedStory, SoundE2e, ::testing::Values(Kind::ordered),
                         [](const auto& info) { return kind_name(info.param); });
INSTANTIATE_TEST_SUITE_P(OrderedStory, PointerE2e, ::testing::Values(Kind::ordered),
                         [](const auto& info) { return kind_name(info.param); });

INSTANTIATE_TEST_SUITE_P(EveryKind, ReadingE2e,
                         ::testing::Values(Kind::ordered, Kind::petri, Kind::multilinear),
                         [](const auto& info) { return kind_name(info.param); });

}  // namespace
}  // namespace quillon
