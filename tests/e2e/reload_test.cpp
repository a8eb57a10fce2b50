// An author at work in a real window: the story is edited while it runs and loaded again, by F5
// or by itself with --watch, keeping the place; --start-at opens it at a dialog. Every dialog
// paints the background in a colour of its own once its block is shown, so one pixel tells
// which dialog, as it now reads, is on screen.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "e2e/reader.hpp"
#include "e2e/window_process.hpp"
#include "support/temp_dir.hpp"

namespace quillon {
namespace {

using test_support::Reader;
using test_support::Rgb;

constexpr int kWidth = 640;  // 16 x 9 units of 40 pixels
constexpr int kHeight = 360;
constexpr int kCornerX = 4, kCornerY = 4;

constexpr Rgb kRed{0x80, 0x00, 0x00};
constexpr Rgb kGreen{0x00, 0x80, 0x00};
constexpr Rgb kBlue{0x00, 0x00, 0x80};

constexpr const char* kConfig =
    "# Title\ntitle\n\n# Size\nsize 16 9 40\n\n# Timing\nletter 0\nline 0\n\n"
    "# Color\nbackground 303030\n";

std::string dialogs(const char* first_colour) {
  return std::string("# First\nAnn: One.\n- Color:background ") + first_colour +
         "\n\n# Second\nAnn: Two.\n- Color:background 000080\n";
}

class ReloadE2e : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { xvfb_ = new test_support::Xvfb(); }
  static void TearDownTestSuite() {
    delete xvfb_;
    xvfb_ = nullptr;
  }
  void SetUp() override {
    ASSERT_FALSE(xvfb_->display().empty()) << "Xvfb did not start";
    Reader::park_pointer(*xvfb_);
    dir_.write("tale.qlx", kConfig);
    dir_.write("tale.pk", dialogs("800000"));
  }

  void start(std::vector<std::string> args) {
    args.push_back("tale.qlx");
    quillon_ = std::make_unique<test_support::QuillonProcess>(*xvfb_, dir_.path(), args,
                                                              dir_.path() + "/err.txt");
    reader_ = std::make_unique<Reader>(*xvfb_, *quillon_, kWidth, kHeight);
    ASSERT_TRUE(reader_->open()) << quillon_->err();
  }
  bool see(Rgb colour) { return reader_->wait_for_pixel(kCornerX, kCornerY, colour); }

  static test_support::Xvfb* xvfb_;
  test_support::TempDir dir_;
  std::unique_ptr<test_support::QuillonProcess> quillon_;
  std::unique_ptr<Reader> reader_;
};

test_support::Xvfb* ReloadE2e::xvfb_ = nullptr;

// With --watch an edit shows by itself, in the dialog the reader is in.
TEST_F(ReloadE2e, WatchPicksUpAnEdit) {
  start({"--watch"});
  reader_->key("Right");  // New
  ASSERT_TRUE(see(kRed));
  dir_.write("tale.pk", dialogs("008000"));
  EXPECT_TRUE(see(kGreen)) << quillon_->err();
  // The place was kept: the next dialog follows.
  reader_->key("Right");
  EXPECT_TRUE(see(kBlue));
  EXPECT_EQ(quillon_->err(), "");
}

// Without --watch the edit waits for F5; a story that no longer loads leaves the old one
// running, and says why on standard error.
TEST_F(ReloadE2e, F5LoadsTheEditedStory) {
  start({});
  reader_->key("Right");
  ASSERT_TRUE(see(kRed));
  dir_.write("tale.pk", "# First\n### Deep\nAnn: One.\n");
  reader_->key("F5");
  EXPECT_TRUE(test_support::poll_until([&] { return !quillon_->err().empty(); }));
  EXPECT_EQ(quillon_->err(), "Loading error: Subheader found without a matching header\n");
  dir_.write("tale.pk", dialogs("008000"));
  reader_->key("F5");
  EXPECT_TRUE(see(kGreen)) << quillon_->err();
}

TEST_F(ReloadE2e, StartAtOpensTheDialog) {
  start({"--start-at", "Second"});
  EXPECT_TRUE(see(kBlue)) << quillon_->err();
  // The way there is the story's: back leads to First.
  reader_->key("Left");
  EXPECT_TRUE(see(kRed));
  EXPECT_EQ(quillon_->err(), "");
}

}  // namespace
}  // namespace quillon
