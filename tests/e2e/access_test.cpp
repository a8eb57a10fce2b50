// Larger text and high contrast in the built program, as a reader switches them: the keys, the
// settings file's lines and what the window shows.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "e2e/reader.hpp"
#include "e2e/window_process.hpp"
#include "support/temp_dir.hpp"

namespace quillon {
namespace {

using test_support::Rgb;

constexpr Rgb kBackground{0x33, 0x66, 0x99};

class AccessE2e : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(xvfb_.display().empty()) << "Xvfb did not start";
    test_support::Reader::park_pointer(xvfb_);
    dir_.write("tale.qlx",
               "# Size\nsize 16 9 80\n# Color\nbackground 336699\ndialog-text-fill 80808080\n"
               "dialog-text-line ff8000\n");
    dir_.write("tale.pk", "# One\nAnn: Mail for the lighthouse!\n\n# Two\nBen: Thank you.\n");
  }
  void start() {
    quillon_ = std::make_unique<test_support::QuillonProcess>(
        xvfb_, dir_.path(), std::vector<std::string>{"tale.qlx"}, dir_.path() + "/err.txt");
    reader_ = std::make_unique<test_support::Reader>(xvfb_, *quillon_, 1280, 720);
    ASSERT_TRUE(reader_->open()) << quillon_->err();
  }
  std::string settings() const {
    return test_support::read_bytes(dir_.path() + "/tale.usr").value_or("");
  }

  test_support::Xvfb xvfb_;
  test_support::TempDir dir_;
  std::unique_ptr<test_support::QuillonProcess> quillon_;
  std::unique_ptr<test_support::Reader> reader_;
};

TEST_F(AccessE2e, HighContrastDrawsABlackBoxWithWhiteTextOverTheStorysColours) {
  start();
  reader_->key("Right");
  // The default dialog box spans x 160..1120, y 160..320 below the centre (units 2 to 4).
  ASSERT_TRUE(reader_->wait_for([](const test_support::Reader& r) {
    return r.at(10, 10) == kBackground && r.at(1100, 660) != kBackground;
  }));
  reader_->key("ctrl+shift+h");
  ASSERT_TRUE(reader_->wait_for_pixel(1100, 660, Rgb{0, 0, 0}));
  // The scene keeps its colours; in the box, the text is white.
  EXPECT_EQ(reader_->at(10, 10), kBackground);
  int white = 0;
  for (int y = 530; y < 600; ++y) {
    for (int x = 170; x < 700; ++x) white += reader_->at(x, y) == Rgb{255, 255, 255} ? 1 : 0;
  }
  EXPECT_GT(white, 200);
  EXPECT_EQ(settings(), "show-controls 1\nhigh-contrast 1\n");
  reader_->key("ctrl+shift+h");
  ASSERT_TRUE(reader_->wait_for([](const test_support::Reader& r) {
    return r.at(1100, 660) != Rgb{0, 0, 0};
  }));
  EXPECT_EQ(settings(), "show-controls 1\n");
  // (The run ends with the question about the progress unsaved, unanswered.)
  EXPECT_EQ(quillon_->err(), "");
}

TEST_F(AccessE2e, ControlPlusAndMinusStepTheTextAndControlZeroResetsIt) {
  start();
  reader_->key("ctrl+plus");
  reader_->key("ctrl+equal");  // the plus key's own character on many layouts
  reader_->key("ctrl+KP_Add");
  ASSERT_TRUE(test_support::poll_until([&] {
    return settings().find("text-scale 1.3") != std::string::npos;
  })) << settings();
  reader_->key("ctrl+minus");
  ASSERT_TRUE(test_support::poll_until([&] {
    return settings().find("text-scale 1.2") != std::string::npos;
  })) << settings();
  reader_->key("ctrl+0");
  ASSERT_TRUE(test_support::poll_until([&] { return settings() == "show-controls 1\n"; }))
      << settings();
  EXPECT_EQ(quillon_->terminate(), 0);
  EXPECT_EQ(quillon_->err(), "");
}

}  // namespace
}  // namespace quillon
