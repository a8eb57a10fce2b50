// The questions asked before a save or a load throws something away: saving over a slot's save
// from the save list, loading from the load list over progress no save holds. Yes goes on, No
// and Escape go back to the list and leave the slot's file as it was; the quick keys never ask.
#include <gtest/gtest.h>

#include <string>

#include "player/screens/overlay_lists.hpp"
#include "support/player_reader.hpp"

namespace quillon {
namespace {

using test_support::file_bytes;

constexpr const char* kDialogs =
    "# One\n"
    "Ann: Hello there.\n"
    "\n"
    "Ann: Still here.\n"
    "\n"
    "# Two\n"
    "Ann: Bye.\n";

struct Confirmations : ReaderTest<OrderedStory> {
  void SetUp() override {
    test_support::write_story(dir, "# Color\nbackground 000\n", kDialogs);
    reader.start();
    reader.right();  // One, block 0
  }
  // On past the block, once it is revealed.
  void next_block() {
    reader.seconds(1);
    reader.right();
  }
  std::string slot(const std::string& name) const { return dir.path() + "/tale.saves/" + name; }
  void open_save_list_at(std::size_t slot_index) {
    reader.control_key('s', true);
    for (std::size_t i = 0; i < slot_index; ++i) reader.key(Key::down);
  }
  const overlay::Confirmation* question() const {
    return std::get_if<overlay::Confirmation>(&reader.player->current_overlay());
  }
  // The centre of the question's button row (view units).
  Point button(ConfirmButton which) const {
    const LayoutBox box =
        overlay_row_boxes(reader.player->scene(), kConfirmButtonCount)[static_cast<int>(which)];
    return {box.hor, box.ver};
  }
};

TEST_F(Confirmations, SavingOverASaveAsksAndOnlyYesOverwrites) {
  open_save_list_at(1);
  reader.key(Key::enter);  // Slot 1 is empty: saved at once
  ASSERT_TRUE(reader.overlay<overlay::None>());
  const std::string first = file_bytes(slot("1.sav"));
  ASSERT_FALSE(first.empty());
  next_block();  // block 1: another record

  open_save_list_at(1);
  reader.key(Key::enter);
  ASSERT_TRUE(question());
  EXPECT_EQ(question()->question, ConfirmQuestion::overwrite);
  EXPECT_EQ(question()->selected, ConfirmButton::no);
  EXPECT_EQ(confirmation_title(*question()), "Overwrite Slot 1?");
  reader.key(Key::enter);  // No
  auto* list = std::get_if<overlay::SaveList>(&reader.player->current_overlay());
  ASSERT_TRUE(list);
  EXPECT_EQ(list->selected, 1u) << "back on the slot it was asked for";
  EXPECT_EQ(reader.sounds.back(), InterfaceSound::back);
  EXPECT_EQ(file_bytes(slot("1.sav")), first);

  reader.key(Key::right);  // Right asks as Enter does
  ASSERT_TRUE(question());
  reader.key(Key::escape);  // Escape is No
  EXPECT_TRUE(reader.overlay<overlay::SaveList>());
  EXPECT_EQ(file_bytes(slot("1.sav")), first);
  EXPECT_TRUE(reader.player->unsaved());

  reader.key(Key::enter);
  reader.key(Key::up);  // Yes
  EXPECT_EQ(question()->selected, ConfirmButton::yes);
  reader.key(Key::enter);
  EXPECT_TRUE(reader.overlay<overlay::None>());
  EXPECT_NE(file_bytes(slot("1.sav")), first);
  EXPECT_FALSE(reader.player->unsaved());
  EXPECT_EQ(reader.sounds.back(), InterfaceSound::save);
}

// A click answers only on a button: beside them it does nothing, on Yes it overwrites.
TEST_F(Confirmations, AClickOnYesOverwritesAndOneBesideTheButtonsDoesNothing) {
  reader.control_key('s');  // the quick slot holds a save
  next_block();
  const std::string first = file_bytes(slot("quick.sav"));
  open_save_list_at(0);
  reader.key(Key::enter);
  ASSERT_TRUE(question());
  EXPECT_EQ(confirmation_title(*question()), "Overwrite Quick Save?");
  const Point yes = button(ConfirmButton::yes);
  reader.point_at(yes.x, yes.y - 0.35f);  // just above the Yes row
  reader.click();
  ASSERT_TRUE(question());
  EXPECT_EQ(file_bytes(slot("quick.sav")), first);
  reader.point_at(yes.x, yes.y);
  EXPECT_EQ(question()->selected, ConfirmButton::yes) << "the hover selects";
  reader.click();
  EXPECT_TRUE(reader.overlay<overlay::None>());
  EXPECT_NE(file_bytes(slot("quick.sav")), first);
}

// Control+S and Control+Shift+O act at once, over a save and over unsaved progress.
TEST_F(Confirmations, TheQuickKeysNeverAsk) {
  reader.control_key('s');
  next_block();
  reader.control_key('s');
  EXPECT_TRUE(reader.overlay<overlay::None>());
  EXPECT_FALSE(reader.player->unsaved());
  next_block();  // Two
  ASSERT_TRUE(reader.player->unsaved());
  reader.control_key('o', true);
  EXPECT_TRUE(reader.overlay<overlay::None>());
  EXPECT_EQ(reader.reading().block, 1u);
}

TEST_F(Confirmations, LoadingOverUnsavedProgressAsks) {
  reader.control_key('s');
  next_block();  // block 1, unsaved
  reader.control_key('o');
  reader.key(Key::enter);
  ASSERT_TRUE(question());
  EXPECT_EQ(question()->question, ConfirmQuestion::load);
  EXPECT_EQ(confirmation_title(*question()), "Load Quick Save? Unsaved progress will be lost.");
  reader.key(Key::escape);
  ASSERT_TRUE(reader.overlay<overlay::LoadList>());
  EXPECT_EQ(reader.reading().block, 1u);
  reader.key(Key::enter);
  reader.key(Key::down);  // round to Yes
  reader.key(Key::enter);
  EXPECT_TRUE(reader.overlay<overlay::None>());
  EXPECT_EQ(reader.reading().block, 0u);
  EXPECT_EQ(reader.sounds.back(), InterfaceSound::load);

  // Nothing unsaved now: the list loads at once.
  reader.control_key('o');
  reader.key(Key::enter);
  EXPECT_TRUE(reader.overlay<overlay::None>());
}

// On the title the story is at its start: its Load item loads without asking, though the
// advance that chose it counts as progress.
TEST_F(Confirmations, LoadingFromTheTitleDoesNotAsk) {
  reader.control_key('s');
  Reader<OrderedStory> later{dir};
  later.start();
  later.key(Key::down);
  later.key(Key::down);  // Continue, New, Load
  later.right();
  ASSERT_TRUE(later.overlay<overlay::LoadList>());
  EXPECT_FALSE(later.player->unsaved());  // nothing done on the title changes the story
  later.key(Key::enter);
  EXPECT_TRUE(later.overlay<overlay::None>());
  EXPECT_TRUE(later.on<screen::Reading>());
}

}  // namespace
}  // namespace quillon
