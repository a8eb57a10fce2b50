#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "dialog/dialog_loader.hpp"
#include "support/deep_tree.hpp"
#include "support/first_line.hpp"
#include "support/temp_dir.hpp"

namespace quillon {
namespace {

using test_support::TempDir;

// The first line of each dialog's first block: enough to tell the dialogs apart.
std::vector<std::string> first_lines(const std::vector<DialogScript>& dialogs) {
  std::vector<std::string> lines;
  for (const DialogScript& dialog : dialogs) lines.push_back(test_support::first_line(dialog));
  return lines;
}

class DialogWalk : public ::testing::Test {
 protected:
  TempDir dir;
  SettingsRegistry registry;
  CollectedDiagnostics diagnostics;
};

TEST_F(DialogWalk, NestedTreeInNameOrderWithStemsAsKeys) {
  // Written in an order unlike the sorted one, so the listing order cannot pass by luck.
  dir.write("story/zeta.pk", "z: zeta\n");
  dir.write("story/b.chapter/intro.pk", "# Start\nn: chapter intro\n");
  dir.write("story/Alpha.pk", "a: alpha\n");
  dir.write("story/a.old.pk", "a: old\n");
  dir.write("story/notes.txt", "n: not a dialog\n");
  dir.write("story/b.chapter/deep/end.pk", "e: end\n# Later\ne: later\n");
  dir.write("story/.pk", "h: a name with only a leading dot has no extension\n");
  dir.write("story/.hidden.pk", "h: hidden\n");
  dir.write("story/empty.pk", "- Timing:letter 1\n");

  const std::string root = dir.path() + "/story";
  const auto list = load_dialog_list(root, registry, diagnostics);
  ASSERT_TRUE(list) << list.error().message();
  EXPECT_EQ(first_lines(*list), (std::vector<std::string>{"hidden", "alpha", "old", "end", "later",
                                                          "chapter intro", "zeta"}));

  const auto map = load_dialog_map(root, registry, diagnostics);
  ASSERT_TRUE(map);
  std::vector<DialogKey> keys;
  for (const auto& [key, script] : *map) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<DialogKey>{{".hidden"},
                                          {"Alpha"},
                                          {"a.old"},
                                          {"b", "deep", "end"},
                                          {"b", "deep", "end", "Later"},
                                          {"b", "intro", "Start"},
                                          {"zeta"}}));
  EXPECT_TRUE(diagnostics.lines.empty());

  // Loading again gives the same dialogs under the same keys.
  SettingsRegistry again;
  EXPECT_EQ(load_dialog_map(root, again, diagnostics), map);
}

TEST_F(DialogWalk, LaterEqualKeyReplacesTheEarlier) {
  // The directory x (walked first: "x" sorts before "x.pk") and the header y in x.pk both give
  // the key {"x", "y"}.
  dir.write("story/x.pk", "# y\nsecond: from the file\n");
  dir.write("story/x/y.pk", "first: from the directory\n");
  const auto map = load_dialog_map(dir.path() + "/story", registry, diagnostics);
  ASSERT_TRUE(map);
  ASSERT_EQ(map->size(), 1u);
  EXPECT_EQ(map->at({"x", "y"}).blocks[0].name, "second");

  const auto list = load_dialog_list(dir.path() + "/story", registry, diagnostics);
  ASSERT_TRUE(list);
  EXPECT_EQ(list->size(), 2u);
}

TEST_F(DialogWalk, SingleFilesAndOtherPaths) {
  const std::string file = dir.write("tale.pk", "# One\na: one\n");
  const auto single = walk_dialogs(file, {}, registry, diagnostics);
  ASSERT_TRUE(single);
  ASSERT_EQ(single->size(), 1u);
  EXPECT_EQ(single->front().key, DialogKey{"One"});  // the top path adds no stem

  const std::string other = dir.write("tale.txt", "a: one\n");
  const auto skipped = load_dialog_list(other, registry, diagnostics);
  ASSERT_TRUE(skipped);
  EXPECT_TRUE(skipped->empty());
  const auto missing_other = load_dialog_list(dir.path() + "/missing", registry, diagnostics);
  ASSERT_TRUE(missing_other);
  EXPECT_TRUE(missing_other->empty());

  const std::string missing = dir.path() + "/missing.pk";
  const auto failed = load_dialog_list(missing, registry, diagnostics);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().message(),
            "Error while opening story file " + missing + ": No such file or directory");
}

TEST_F(DialogWalk, FirstErrorEndsTheWalk) {
  dir.write("story/a.pk", "a: fine\n");
  const std::string bad = dir.write("story/b.pk", "a: fine\n\xc3\x28\n");
  dir.write("story/c.pk", "## too deep\n");
  const auto result = load_dialog_list(dir.path() + "/story", registry, diagnostics);
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().message(),
            "Error while reading story file " + bad + ": the text is not valid UTF-8");

  // A directory named like a dialog file cannot be read as one.
  const std::string folder = dir.mkdir("folder.pk/inner");
  const auto as_file = load_dialog_file(dir.path() + "/folder.pk", {}, registry, diagnostics);
  ASSERT_FALSE(as_file);
  EXPECT_EQ(as_file.error().kind, DialogErrorKind::read_failed);
}

// Files are parsed side by side; the result must be the one of parsing them in walk order with
// one registry: the same dialogs with the same indices of groups, variants and anchors (which
// each file creates on first mention), the same messages in the same order.
TEST_F(DialogWalk, FilesParsedSideBySideAsIfOneAfterTheOther) {
  const std::vector<std::pair<std::string, std::string>> files = {
      {"a.pk",
       "Ann: one\n- Image:Hall:day a.png\n- Anchor:Hall:door 0.5 0.5\n- Parameter:Number:n 1\n"
       "- Mystery:x 1\n"},
      // New variants of a group the first file made, new groups and anchors in another order,
      // an image value naming the first file's group, and an object's anchor by name.
      {"b.pk",
       "Bo: two\n- Image:Yard:noon y.png\n- Image:Hall:night n.png\n- Anchor:Yard:gate 0 0\n"
       "- Object:Character:image Hall\n- Object:Character:anchor gate\n- Parameter:Color:c 123\n"
       "- Mystery:y 2\n"},
      {"c.pk",
       "Cy: three\n- Image:Cellar:dark c.png\n- Transform:Yard:scale 2\n"
       "- Anchor:Cellar:door 1 1\n- Image:Hall:day b.png\n"},
      {"d.pk", "Dee: four\n- Object:Background:image Nowhere\n- Image:Hall:dusk d.png\n"},
  };
  for (const auto& [name, text] : files) dir.write("story/" + name, text);
  const auto walked = walk_dialogs(dir.path() + "/story", {}, registry, diagnostics);
  ASSERT_TRUE(walked) << walked.error().message();

  SettingsRegistry in_turn;
  CollectedDiagnostics in_turn_diagnostics;
  std::vector<KeyedDialog> expected;
  for (const auto& [name, text] : files) {
    const std::string stem = name.substr(0, name.size() - 3);
    auto dialogs = parse_dialog(text, {stem}, in_turn, in_turn_diagnostics);
    ASSERT_TRUE(dialogs) << dialogs.error().message();
    for (auto& dialog : *dialogs) expected.push_back(std::move(dialog));
  }
  ASSERT_EQ(walked->size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ((*walked)[i].key, expected[i].key);
    EXPECT_EQ((*walked)[i].script, expected[i].script) << "dialog " << i;
  }
  EXPECT_EQ(diagnostics.lines, in_turn_diagnostics.lines);
  ASSERT_EQ(registry.group_count(), in_turn.group_count());
  for (std::size_t g = 0; g < registry.group_count(); ++g) {
    const auto group = static_cast<GroupIndex>(g);
    EXPECT_EQ(registry.group_name(group), in_turn.group_name(group));
    EXPECT_EQ(registry.variant_count(group), in_turn.variant_count(group));
  }
  EXPECT_EQ(registry.anchor_count(), in_turn.anchor_count());
  EXPECT_EQ(registry.color_parameters(), in_turn.color_parameters());
  EXPECT_EQ(registry.number_parameters(), in_turn.number_parameters());
}

TEST_F(DialogWalk, UnreadableDialogFileIsAnOpenError) {
  if (::geteuid() == 0) GTEST_SKIP() << "root reads every file";
  const std::string locked = dir.write("story/locked.pk", "a: secret\n");
  ASSERT_EQ(::chmod(locked.c_str(), 0), 0);
  const auto result = load_dialog_list(dir.path() + "/story", registry, diagnostics);
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().message(),
            "Error while opening story file " + locked + ": Permission denied");
}

}  // namespace
}  // namespace quillon

namespace quillon {
namespace {

TEST(DialogWalkCycles, SymbolicLinkCyclesEndTheWalk) {
  test_support::TempDir dir;
  dir.write("story/a.pk", "a: alpha\n");
  ASSERT_EQ(::symlink(".", (dir.path() + "/story/self").c_str()), 0);
  ASSERT_EQ(::symlink("..", (dir.path() + "/story/up").c_str()), 0);
  SettingsRegistry registry;
  CollectedDiagnostics diagnostics;
  const auto map = load_dialog_map(dir.path() + "/story", registry, diagnostics);
  ASSERT_TRUE(map) << map.error().message();
  std::vector<DialogKey> keys;
  for (const auto& [key, script] : *map) keys.push_back(key);
  // "up" leads back into the story directory, which is being walked already.
  EXPECT_EQ(keys, (std::vector<DialogKey>{{"a"}}));
}

}  // namespace
}  // namespace quillon

namespace quillon {
namespace {

// Each level holds two links to the next: 2^depth ways down, but every directory is read once,
// by the first way in name order.
TEST(DialogWalkCycles, LinksToOneDirectoryFromSeveralPlacesReadItOnce) {
  constexpr int kDepth = 12;
  test_support::TempDir dir;
  for (int level = 0; level <= kDepth; ++level) {
    const std::string here = dir.path() + "/d" + std::to_string(level);
    dir.write("d" + std::to_string(level) + "/x.pk", "x: level " + std::to_string(level) + "\n");
    if (level == kDepth) break;
    const std::string next = "../d" + std::to_string(level + 1);
    ASSERT_EQ(::symlink(next.c_str(), (here + "/a").c_str()), 0);
    ASSERT_EQ(::symlink(next.c_str(), (here + "/b").c_str()), 0);
  }
  SettingsRegistry registry;
  CollectedDiagnostics diagnostics;
  const auto map = load_dialog_map(dir.path() + "/d0", registry, diagnostics);
  ASSERT_TRUE(map) << map.error().message();
  std::vector<DialogKey> expected;
  DialogKey key;
  for (int level = 0; level <= kDepth; ++level) {
    DialogKey with_file = key;
    with_file.emplace_back("x");
    expected.push_back(with_file);
    key.emplace_back("a");
  }
  std::sort(expected.begin(), expected.end());
  std::vector<DialogKey> keys;
  for (const auto& [found, script] : *map) keys.push_back(found);
  std::sort(keys.begin(), keys.end());
  EXPECT_EQ(keys, expected);
}

}  // namespace
}  // namespace quillon

namespace quillon {
namespace {

// Below the system's path limit a directory cannot be named; its dialogs are not dropped
// silently but the walk stops with the system's reason.
TEST(DialogWalkCycles, ATreeDeeperThanThePathLimitIsAnError) {
  test_support::TempDir dir;
  const std::string story = dir.mkdir("story");
  const std::string name(200, 'n');
  ASSERT_TRUE(test_support::make_deep_tree(story, name, 25, "x.pk", "x: deep\n"));
  SettingsRegistry registry;
  CollectedDiagnostics diagnostics;
  const auto map = load_dialog_map(story, registry, diagnostics);
  test_support::remove_deep_tree(story);
  ASSERT_FALSE(map);
  const std::string message = map.error().message();
  EXPECT_TRUE(message.starts_with("Error while opening story file " + story + "/" + name + "/"))
      << message;
  EXPECT_TRUE(message.ends_with(name + ": File name too long")) << message;
}

}  // namespace
}  // namespace quillon
