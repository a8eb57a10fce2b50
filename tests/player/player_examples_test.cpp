// The stories that ship with the program, played as a reader plays them: right after New,
// going back leaves the story for its title, since nothing can be gone back through before it
// has happened.
#include <gtest/gtest.h>

#include <string>

#include "support/player_reader.hpp"

namespace quillon {
namespace {

template <StoryEngine E>
void back_from_the_first_block_to_the_title(const std::string& name) {
  SCOPED_TRACE(name);
  test_support::TempDir dir;
  test_support::copy_example(name, dir);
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
