// The watch behind quillon --watch, on real files: the kernel queues a change as the call that
// makes it returns, so each answer below is the one for the steps just taken.
#include "util/file_watch.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "support/temp_dir.hpp"

namespace quillon {
namespace {

TEST(FileWatch, AWatchedFileCountsAndItsNeighboursDoNot) {
  test_support::TempDir dir;
  dir.write("tale.qlx", "# Title\ntitle T\n");
  CollectedDiagnostics diagnostics;
  FileWatch watch({{dir.path() + "/tale.qlx", {}}}, diagnostics);
  EXPECT_FALSE(watch.changed());

  struct Step {
    const char* what;
    std::function<void()> act;
    bool changed;
  };
  const std::string file = dir.path() + "/tale.qlx";
  const Step steps[] = {
      {"written", [&] { dir.write("tale.qlx", "# Title\ntitle U\n"); }, true},
      {"a file beside it", [&] { dir.write("tale.usr", "mute 1\n"); }, false},
      {"an editor's swap file", [&] { dir.write(".tale.qlx.swp", "x"); }, false},
      {"replaced by a rename",
       [&] {
         dir.write("tale.qlx.new", "# Title\ntitle V\n");
         std::filesystem::rename(file + ".new", file);
       },
       true},
      {"removed", [&] { std::filesystem::remove(file); }, true},
      {"made again", [&] { dir.write("tale.qlx", "# Title\n"); }, true},
  };
  for (const Step& step : steps) {
    step.act();
    EXPECT_EQ(watch.changed(), step.changed) << step.what;
    EXPECT_FALSE(watch.changed()) << step.what << ": read once";
  }
  EXPECT_TRUE(diagnostics.lines.empty());
}

TEST(FileWatch, ATreeCountsItsFilesOfTheExtensionAtAnyDepth) {
  test_support::TempDir dir;
  dir.write("story/a.pk", "# A\nAnn: Hi.\n");
  dir.write("story/deep/b.pk", "# B\nAnn: Hi.\n");
  CollectedDiagnostics diagnostics;
  FileWatch watch({{dir.path() + "/story", {"pk"}}}, diagnostics);
  EXPECT_EQ(watch.directory_count(), 2u);

  dir.write("story/deep/b.pk", "# B\nAnn: Hello.\n");
  EXPECT_TRUE(watch.changed());
  dir.write("story/deep/notes.txt", "later\n");
  dir.write("story/b.pk~", "backup\n");
  EXPECT_FALSE(watch.changed());
  dir.write("story/C.PK", "# C\nAnn: Hi.\n");
  EXPECT_TRUE(watch.changed());

  // A directory that comes into the tree is watched from then on; it counts once it holds a
  // dialog file (the save directory a first save makes beside the dialogs does not).
  dir.mkdir("story/new");
  EXPECT_FALSE(watch.changed());
  EXPECT_EQ(watch.directory_count(), 3u);
  dir.write("story/new/c.pk", "# C\nAnn: Hi.\n");
  EXPECT_TRUE(watch.changed());
  dir.write("elsewhere/d/e.pk", "# E\nAnn: Hi.\n");
  std::filesystem::rename(dir.path() + "/elsewhere/d", dir.path() + "/story/d");
  EXPECT_TRUE(watch.changed());
  std::filesystem::remove_all(dir.path() + "/story/deep");
  EXPECT_TRUE(watch.changed());
  EXPECT_TRUE(diagnostics.lines.empty());
}

// A story file named by a path that is a file is that file alone; a path that is not there yet
// is watched through its directory.
TEST(FileWatch, FilesNotThereYetAreWatchedThroughTheirDirectory) {
  test_support::TempDir dir;
  CollectedDiagnostics diagnostics;
  FileWatch watch({{dir.path() + "/tale.pk", {"pk"}}, {dir.path() + "/gone/tale.names", {}}},
                  diagnostics);
  EXPECT_EQ(watch.directory_count(), 1u);
  dir.write("other.pk", "# A\n");
  EXPECT_FALSE(watch.changed());
  dir.write("tale.pk", "# A\nAnn: Hi.\n");
  EXPECT_TRUE(watch.changed());
  EXPECT_TRUE(diagnostics.lines.empty());
}

}  // namespace
}  // namespace quillon
