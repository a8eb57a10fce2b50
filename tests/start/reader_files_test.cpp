// Where a reader's saves and settings go: beside the story when they can be written there, in
// the reader's data directory when not, and where the author said in any case.
#include "start/reader_files.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "support/temp_dir.hpp"

namespace quillon {
namespace {

namespace fs = std::filesystem;

TEST(ReaderDataDirectory, ComesFromXdgDataHomeOrTheHomeDirectory) {
  struct Case {
    std::optional<std::string> xdg_data_home, home;
    std::optional<std::string> expected;
  };
  const Case cases[] = {
      {"/data", "/home/r", "/data/quillon"},
      {"/data/", "/home/r", "/data/quillon"},
      {std::nullopt, "/home/r", "/home/r/.local/share/quillon"},
      {"", "/home/r", "/home/r/.local/share/quillon"},
      // A relative value is not a place to write to: it is ignored.
      {"data", "/home/r", "/home/r/.local/share/quillon"},
      {std::nullopt, std::nullopt, std::nullopt},
      {"data", "home", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(reader_data_directory({.xdg_data_home = c.xdg_data_home, .home = c.home}), c.expected)
        << c.xdg_data_home.value_or("(unset)") << " " << c.home.value_or("(unset)");
  }
}

TEST(StoryDataFolder, IsNamedAfterTheMainFileAndItsAbsolutePath) {
  test_support::TempDir dir;
  dir.write("a/tale.qlx", "");
  dir.write("b/tale.qlx", "");
  fs::create_directory_symlink(dir.path() + "/a", dir.path() + "/link");
  const std::string folder = story_data_folder("/data/quillon", dir.path() + "/a/tale.qlx");
  EXPECT_TRUE(std::regex_match(folder, std::regex("/data/quillon/tale-[0-9a-f]{8}"))) << folder;
  // The same file however it is named; another file of the same name elsewhere apart.
  EXPECT_EQ(story_data_folder("/data/quillon", dir.path() + "/a/../a/./tale.qlx"), folder);
  EXPECT_EQ(story_data_folder("/data/quillon", dir.path() + "/link/tale.qlx"), folder);
  EXPECT_NE(story_data_folder("/data/quillon", dir.path() + "/b/tale.qlx"), folder);
  // Readers' saves are found again only while the name stays the same from version to version.
  EXPECT_EQ(story_data_folder("/d", "/no/such/dir/tale.qlx"), "/d/tale-23feafcb");
}

// A story tale.qlx in a directory of its own, and a reader's home beside it.
class ReaderFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_.write("story/tale.qlx", "# Title\ntitle T\n");
    dir_.write("story/tale.pk", "# Start\nA: Hi.\n");
  }
  void TearDown() override { ::chmod(story_dir().c_str(), 0755); }

  std::string story_dir() const { return dir_.path() + "/story"; }
  std::string data_dir() const { return dir_.path() + "/home/data/quillon"; }
  ReaderHome home() const {
    return {.xdg_data_home = dir_.path() + "/home/data", .home = dir_.path() + "/home"};
  }

  StartupSettings settings(std::vector<std::string> extra_config = {},
                           std::optional<ReaderHome> reader = std::nullopt) {
    std::vector<std::string> args{story_dir() + "/tale.qlx"};
    for (std::size_t i = 0; i < extra_config.size(); ++i) {
      args.push_back(dir_.write("extra" + std::to_string(i) + ".qlx", extra_config[i]));
    }
    auto input = launch(args);
    EXPECT_TRUE(input) << input.error().message;
    return take_reader_startup_settings(*input, reader.value_or(home()));
  }
  std::string folder() const { return story_data_folder(data_dir(), story_dir() + "/tale.qlx"); }

  test_support::TempDir dir_;
};

TEST_F(ReaderFiles, StayBesideAStoryWhoseDirectoryTakesThem) {
  const StartupSettings s = settings();
  EXPECT_EQ(s.save_dir, story_dir() + "/tale.saves");
  EXPECT_EQ(s.user_settings_path, story_dir() + "/tale.usr");
  // Nothing is made anywhere before the reader saves.
  EXPECT_FALSE(fs::exists(dir_.path() + "/home"));
  EXPECT_FALSE(fs::exists(story_dir() + "/tale.saves"));

  // Both there already and writable: the same.
  dir_.mkdir("story/tale.saves");
  dir_.write("story/tale.usr", "letter-speed 2\n");
  const StartupSettings again = settings();
  EXPECT_EQ(again.save_dir, story_dir() + "/tale.saves");
  EXPECT_EQ(again.user_settings_path, story_dir() + "/tale.usr");
}

// A file where the save directory would be, a directory where the settings file would be:
// neither can be written by anyone, root included.
TEST_F(ReaderFiles, GoToTheDataDirectoryWhenTheirPlaceCannotBeWritten) {
  dir_.write("story/tale.saves", "not a directory");
  dir_.mkdir("story/tale.usr");
  const StartupSettings s = settings();
  EXPECT_EQ(s.save_dir, folder() + "/tale.saves");
  EXPECT_EQ(s.user_settings_path, folder() + "/tale.usr");
  // The folder is there for the settings file (the saves make their own directory), and the
  // reader's alone.
  struct stat info {};
  ASSERT_EQ(::stat(folder().c_str(), &info), 0);
  EXPECT_TRUE(S_ISDIR(info.st_mode));
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  EXPECT_FALSE(fs::exists(s.save_dir));
}

TEST_F(ReaderFiles, EachGoesOnlyWhenItsOwnPlaceCannotBeWritten) {
  dir_.write("story/tale.saves", "not a directory");
  StartupSettings s = settings();
  EXPECT_EQ(s.save_dir, folder() + "/tale.saves");
  EXPECT_EQ(s.user_settings_path, story_dir() + "/tale.usr");

  fs::remove(story_dir() + "/tale.saves");
  dir_.mkdir("story/tale.usr");
  s = settings();
  EXPECT_EQ(s.save_dir, story_dir() + "/tale.saves");
  EXPECT_EQ(s.user_settings_path, folder() + "/tale.usr");
}

TEST_F(ReaderFiles, PathsTheAuthorWroteAreKept) {
  dir_.write("story/tale.saves", "not a directory");
  dir_.mkdir("story/tale.usr");
  const StartupSettings s = settings({"# Path\nsave tale.saves\nuser-settings tale.usr\n"});
  EXPECT_EQ(s.save_dir, story_dir() + "/tale.saves");
  EXPECT_EQ(s.user_settings_path, story_dir() + "/tale.usr");
  EXPECT_FALSE(fs::exists(dir_.path() + "/home"));
}

TEST_F(ReaderFiles, StayWhenThereIsNoDataDirectoryEither) {
  dir_.write("story/tale.saves", "not a directory");
  dir_.mkdir("story/tale.usr");
  // No home at all, and a data directory that cannot be made (a file is in the way).
  const ReaderHome nowhere{.xdg_data_home = std::nullopt, .home = std::nullopt};
  const ReaderHome blocked{.xdg_data_home = dir_.write("home/data", "a file"), .home = {}};
  for (const ReaderHome& reader : {nowhere, blocked}) {
    const StartupSettings s = settings({}, reader);
    EXPECT_EQ(s.save_dir, story_dir() + "/tale.saves");
    EXPECT_EQ(s.user_settings_path, story_dir() + "/tale.usr");
  }
}

// An installed story: a directory the reader may not write into. Root may write anywhere, so
// this one only tells something to other users; the test above covers every user.
TEST_F(ReaderFiles, GoToTheDataDirectoryFromAReadOnlyStoryDirectory) {
  if (::geteuid() == 0) GTEST_SKIP() << "root writes into read-only directories";
  dir_.mkdir("story/tale.saves");
  ASSERT_EQ(::chmod((story_dir() + "/tale.saves").c_str(), 0555), 0);
  StartupSettings s = settings();
  EXPECT_EQ(s.save_dir, folder() + "/tale.saves");
  EXPECT_EQ(s.user_settings_path, story_dir() + "/tale.usr");

  fs::remove(story_dir() + "/tale.saves");
  ASSERT_EQ(::chmod(story_dir().c_str(), 0555), 0);
  s = settings();
  EXPECT_EQ(s.save_dir, folder() + "/tale.saves");
  EXPECT_EQ(s.user_settings_path, folder() + "/tale.usr");
}

}  // namespace
}  // namespace quillon
