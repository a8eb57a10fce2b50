// A story whose own save directory cannot be written: the quick save goes into the reader's
// data directory, and the next run's title menu continues from it there. The save directory's
// place is taken by a file, which stops root as much as any reader.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "e2e/reader.hpp"
#include "e2e/window_process.hpp"
#include "support/temp_dir.hpp"

namespace quillon {
namespace {

using test_support::Reader;
using test_support::Rgb;

constexpr int kWidth = 640, kHeight = 360;  // 16 x 9 units of 40 pixels
constexpr int kCornerX = 4, kCornerY = 4;
constexpr Rgb kOne{0x80, 0x00, 0x00};  // while the first dialog is read
constexpr Rgb kTwo{0x00, 0x80, 0x00};  // the second

class SavesFallbackE2e : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(xvfb_.display().empty()) << "Xvfb did not start";
    Reader::park_pointer(xvfb_);
    dir_.write("story/tale.qlx",
               "# Size\nsize 16 9 40\n\n# Timing\nletter 0\nline 0\n\n"
               "# Color\nbackground 303030\n");
    dir_.write("story/tale.pk",
               "# One\nAnn: One.\n- Color:background 800000\n\n"
               "# Two\nAnn: Two.\n- Color:background 008000\n");
    dir_.write("story/tale.saves", "not a directory");
  }

  void start() {
    quillon_ = std::make_unique<test_support::QuillonProcess>(
        xvfb_, dir_.path() + "/story", std::vector<std::string>{"tale.qlx"},
        dir_.path() + "/err.txt",
        std::vector<std::string>{"XDG_DATA_HOME=" + dir_.path() + "/data",
                                 "HOME=" + dir_.path() + "/home"});
    reader_ = std::make_unique<Reader>(xvfb_, *quillon_, kWidth, kHeight);
    ASSERT_TRUE(reader_->open()) << quillon_->err();
  }

  // The one story folder in the data directory, or empty.
  std::string story_folder() const {
    std::error_code error;
    for (const auto& entry :
         std::filesystem::directory_iterator(dir_.path() + "/data/quillon", error)) {
      return entry.path().string();
    }
    return {};
  }

  test_support::Xvfb xvfb_;
  test_support::TempDir dir_;
  std::unique_ptr<test_support::QuillonProcess> quillon_;
  std::unique_ptr<Reader> reader_;
};

TEST_F(SavesFallbackE2e, QuickSaveGoesToTheDataDirectoryAndContinueFindsIt) {
  ASSERT_NO_FATAL_FAILURE(start());
  reader_->key("Right");  // New
  ASSERT_TRUE(reader_->wait_for_pixel(kCornerX, kCornerY, kOne));
  reader_->key("Right");
  ASSERT_TRUE(reader_->wait_for_pixel(kCornerX, kCornerY, kTwo));
  reader_->key("ctrl+s");
  ASSERT_TRUE(test_support::poll_until([&] {
    return std::filesystem::exists(story_folder() + "/tale.saves/quick.sav");
  })) << quillon_->err();
  EXPECT_TRUE(std::regex_match(std::filesystem::path(story_folder()).filename().string(),
                               std::regex("tale-[0-9a-f]{8}")))
      << story_folder();
  EXPECT_EQ(quillon_->terminate(), 0);
  EXPECT_EQ(quillon_->err(), "");

  // With a save there, the title menu's first item is Continue, which goes back to Two (New
  // would start at One).
  ASSERT_NO_FATAL_FAILURE(start());
  reader_->key("Right");
  ASSERT_TRUE(reader_->wait_for_pixel(kCornerX, kCornerY, kTwo));
  EXPECT_EQ(quillon_->terminate(), 0);
  EXPECT_EQ(quillon_->err(), "");
  EXPECT_EQ(test_support::read_bytes(dir_.path() + "/story/tale.saves"), "not a directory");
}

}  // namespace
}  // namespace quillon
