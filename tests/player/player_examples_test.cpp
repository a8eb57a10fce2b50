// The stories that ship with the program, played as a reader plays them: right after New,
// going back leaves the story for its title, since nothing can be gone back through before it
// has happened.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "player/reader.hpp"

namespace quillon {
namespace {

// A copy of examples/<name>, without the saves and reader settings a developer may have left
// beside it by playing it.
void copy_example(const std::string& name, const test_support::TempDir& dir) {
  namespace fs = std::filesystem;
  const fs::path from = fs::path(QUILLON_SOURCE_DIR) / "examples" / name;
  for (const auto& entry : fs::recursive_directory_iterator(from)) {
    const fs::path relative = fs::relative(entry.path(), from);
    const std::string first = relative.begin()->string();
    if (first.ends_with(".saves") || first.ends_with(".usr")) continue;
    const fs::path to = fs::path(dir.path()) / relative;
    if (entry.is_directory()) {
      fs::create_directories(to);
    } else {
      fs::copy_file(entry.path(), to);
    }
  }
}

template <StoryEngine E>
void back_from_the_first_block_to_the_title(const std::string& name) {
  SCOPED_TRACE(name);
  test_support::TempDir dir;
  copy_example(name, dir);
  Reader<E> reader{dir, name + ".qlx"};
  reader.start();
  ASSERT_EQ(reader.title_items().front(), MenuItemKind::new_game);
  reader.right();  // New
  ASSERT_TRUE(reader.template on<screen::Reading>());
  EXPECT_EQ(reader.reading().block, 0u);
  reader.ticks(30);
  reader.left();
  EXPECT_TRUE(reader.template on<screen::Title>());
  EXPECT_TRUE(reader.diagnostics.lines.empty());
}

TEST(Examples, GoingBackFromTheFirstBlockReachesTheTitle) {
  back_from_the_first_block_to_the_title<MultilinearStory>("demo");
  back_from_the_first_block_to_the_title<OrderedStory>("ordered");
  back_from_the_first_block_to_the_title<PetriNetStory>("petri");
  back_from_the_first_block_to_the_title<MultilinearStory>("multilinear");
}

}  // namespace
}  // namespace quillon
