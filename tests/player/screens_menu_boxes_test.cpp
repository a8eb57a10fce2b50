/*
 * Builds the menus and choice lists from scene settings and checks which items they hold, where
 * their boxes sit and which box a point hits. Title, ending and pause menus stack their items
 * below the list box of the layout, while choice entries do the same from the list box of each
 * entry's speaker. A dialog layout, when given, replaces the sizes of a choice box but not its
 * position. Expected positions are worked out by hand from the list's ver and height, so a change
 * to the stacking rule shows up in several tests at once.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "player/screens/menu_boxes.hpp"
#include "support/dialog_by.hpp"
#include "support/scene_config.hpp"

namespace quillon {
namespace {

using test_support::set_config;

using test_support::dialog_by;

std::vector<MenuItemKind> kinds_of(const MenuList& menu) {
  std::vector<MenuItemKind> kinds;
  for (const MenuItem& item : menu.items) kinds.push_back(item.kind);
  return kinds;
}

// The vectors are compared with exact equality. That works because the heights used are 0.5 and
// 0.25, so each step and sum has an exact binary value.
std::vector<float> vers_of(const MenuList& menu) {
  std::vector<float> vers;
  for (const MenuItem& item : menu.items) vers.push_back(item.box.ver);
  return vers;
}

// The default Layout:List: centre (0, -4), 8 x 0.5, so items step down by 1 from -3.
TEST(MenuBoxes, TitleMenuWithAndWithoutContinue) {
  const SceneSettings scene;
  using enum MenuItemKind;

  const MenuList fresh = title_menu(scene, false);
  EXPECT_EQ(kinds_of(fresh), (std::vector{new_game, load_game, exit_title}));
  // Item k sits at ver + (k + 1) x 2 x height. With -4 and 0.5 the first lands on -4 + 1 = -3 and
  // the third on -4 + 3 = -1.
  EXPECT_EQ(vers_of(fresh), (std::vector<float>{-3, -2, -1}));
  EXPECT_EQ(fresh.selected, 0u);
  EXPECT_EQ(menu_item_label(fresh.items[fresh.selected.value()].kind), "New");

  const MenuList saved = title_menu(scene, true);
  EXPECT_EQ(kinds_of(saved), (std::vector{continue_game, new_game, load_game, exit_title}));
  // Continue takes the first place and pushes the others one step down, so New moves from -3 to
  // -2.
  EXPECT_EQ(vers_of(saved), (std::vector<float>{-3, -2, -1, 0}));
  EXPECT_EQ(saved.selected, 0u);
  EXPECT_EQ(menu_item_label(saved.items[0].kind), "Continue");

  // Every other number is Layout:List's own.
  LayoutBox expected = scene.layout_box(LayoutBoxName::list, "");
  expected.ver = -2;
  EXPECT_EQ(saved.items[1].box, expected);
}

TEST(MenuBoxes, EndingMenuStartsWithoutSelection) {
  const MenuList menu = ending_menu(SceneSettings());
  EXPECT_EQ(kinds_of(menu), (std::vector{MenuItemKind::restart, MenuItemKind::exit_ending}));
  EXPECT_EQ(vers_of(menu), (std::vector<float>{-3, -2}));
  // Unlike the title and pause menus, no item is preselected here, so the selection is empty
  // rather than 0.
  EXPECT_EQ(menu.selected, std::nullopt);
}

TEST(MenuBoxes, PauseMenuDropsAbsentItemsAndMovesTheRestUp) {
  SceneSettings scene;
  // With ver 1 and height 0.25 the step is 0.5: the first item is at 1.5 and the eighth at 1 + 8 x
  // 0.5 = 5.
  set_config(scene, LayoutKey{LayoutBoxName::list, LayoutField::ver}, 1.0f);
  set_config(scene, LayoutKey{LayoutBoxName::list, LayoutField::height}, 0.25f);
  using enum MenuItemKind;

  const MenuList full = pause_menu(scene, true, true);
  EXPECT_EQ(kinds_of(full), (std::vector{resume, history, characters, settings, save_game,
                                         load_from_pause, main_menu, exit_pause}));
  EXPECT_EQ(vers_of(full), (std::vector<float>{1.5, 2, 2.5, 3, 3.5, 4, 4.5, 5}));

  const MenuList bare = pause_menu(scene, false, false);
  EXPECT_EQ(kinds_of(bare),
            (std::vector{resume, history, save_game, load_from_pause, main_menu, exit_pause}));
  // Dropped items leave no gap: Save moves from 3.5 up to 2.5 and the last of the six ends at 4.
  EXPECT_EQ(vers_of(bare), (std::vector<float>{1.5, 2, 2.5, 3, 3.5, 4}));
  EXPECT_EQ(bare.selected, 0u);

  // One flag at a time shows which is which: the first brings in Characters, the second Settings.
  EXPECT_EQ(
      kinds_of(pause_menu(scene, false, true)),
      (std::vector{resume, history, settings, save_game, load_from_pause, main_menu, exit_pause}));
  EXPECT_EQ(kinds_of(pause_menu(scene, true, false)),
            (std::vector{resume, history, characters, save_game, load_from_pause, main_menu,
                         exit_pause}));
}

TEST(MenuBoxes, Labels) {
  using enum MenuItemKind;
  // Several kinds share a label, such as the three that read Exit, so a label alone does not tell
  // which item was chosen.
  const std::vector<std::pair<MenuItemKind, std::string_view>> labels{
      {continue_game, "Continue"}, {new_game, "New"},    {load_game, "Load"},
      {exit_title, "Exit"},        {restart, "Restart"}, {exit_ending, "Exit"},
      {resume, "Resume"},          {history, "History"}, {characters, "Characters"},
      {settings, "Settings"},      {save_game, "Save"},  {load_from_pause, "Load"},
      {main_menu, "Main Menu"},    {exit_pause, "Exit"}};
  for (const auto& [kind, label] : labels) EXPECT_EQ(menu_item_label(kind), label);
}

TEST(MenuBoxes, HitTestFindsTheFirstBoxWithEdgesInside) {
  const MenuList menu = title_menu(SceneSettings(), false);  // 8 x 0.5 at ver -3, -2, -1
  EXPECT_EQ(item_at(menu, {0, -3}), 0u);
  // A box reaches half its size each way from its centre. The second spans -4 to 4 and -2.25 to
  // -1.75, so this point lies exactly on two edges and still counts.
  EXPECT_EQ(item_at(menu, {4, -2.25f}), 1u);           // corner of the second box
  EXPECT_EQ(item_at(menu, {-4, -0.75f}), 2u);          // corner of the third box
  EXPECT_EQ(item_at(menu, {0, -2.5f}), std::nullopt);  // the gap between boxes
  EXPECT_EQ(item_at(menu, {4.01f, -3}), std::nullopt);

  // Overlapping boxes: the earlier one wins.
  const std::vector<ChoiceEntry> entries{
      {.box = {.hor = 0, .ver = 0, .width = 2, .height = 2}, .event = 7},
      {.box = {.hor = 1, .ver = 0, .width = 2, .height = 2}, .event = 8}};
  // The boxes span -1 to 1 and 0 to 2, so 0.5 lies in both. The result is the index in the list,
  // not the event number 7.
  EXPECT_EQ(entry_at(entries, {0.5f, 0}), 0u);
  EXPECT_EQ(entry_at(entries, {1.5f, 0}), 1u);
  EXPECT_EQ(entry_at(entries, {2.5f, 0}), std::nullopt);
  EXPECT_EQ(entry_at({}, {0, 0}), std::nullopt);
}

class ChoiceEntries : public ::testing::Test {
 protected:
  ChoiceEntries() {
    // Two dialogs by Ann surround a narration, so a list of all three switches from one list box
    // to the other and back.
    dialogs_.emplace(3, dialog_by("Ann", {"Go north."}));
    dialogs_.emplace(5, dialog_by("", {"Wait."}));
    dialogs_.emplace(9, dialog_by("Ann", {"Go south."}));
    // Ann's list boxes sit elsewhere and are taller.
    set_config(scene_, LayoutKey{LayoutBoxName::list, LayoutField::ver}, 1.0f, "Ann");
    set_config(scene_, LayoutKey{LayoutBoxName::list, LayoutField::height}, 1.0f, "Ann");
    set_config(scene_, LayoutKey{LayoutBoxName::list, LayoutField::width}, 6.0f, "Ann");
  }

  SceneSettings scene_;
  EventDialogs dialogs_;
  CollectedDiagnostics diagnostics_;
};

TEST_F(ChoiceEntries, BoxesFollowEachSpeakersList) {
  const std::vector<EventId> candidates{3, 5, 9};
  const auto entries = choice_entries(candidates, dialogs_, scene_, nullptr, diagnostics_);
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].event, 3u);
  EXPECT_EQ(entries[0].box.ver, 1 + 1 * 2 * 1.0f);  // Ann's ver and height, k = 0
  EXPECT_EQ(entries[0].box.width, 6);
  EXPECT_EQ(entries[1].event, 5u);
  EXPECT_EQ(entries[1].box.ver, -4 + 2 * 2 * 0.5f);  // narration: the global list, k = 1
  EXPECT_EQ(entries[1].box.width, 8);
  // k counts all candidates, not those of one speaker. Ann's second entry is third overall and
  // lands on 1 + 6 = 7, not on 5.
  EXPECT_EQ(entries[2].box.ver, 1 + 3 * 2 * 1.0f);
  EXPECT_TRUE(diagnostics_.lines.empty());
}

TEST_F(ChoiceEntries, LayoutSizesWithListStacking) {
  LayoutElement content;
  content.width = "dialog-width";
  content.height = "dialog-height";
  content.x = "dialog-x";
  content.y = "dialog-y";
  content.corner = "dialog-corner";
  content.line_width = "dialog-line";
  content.text_size = "dialog-text";
  LayoutElement name;
  name.text_size = "name-text";
  name.content = LayoutContent::name;
  const DialogLayout layout{.elements = {content, name}};
  // The parameter hides the outer name element inside the lambda. Each value becomes a custom
  // number that the layout's strings refer to.
  const auto number = [&](std::string name, float value) {
    set_config(scene_, CustomNumberKey{std::move(name)}, value);
  };
  number("dialog-width", 12);
  number("choice-width", 5);  // the choice variant wins over the dialog's own
  number("dialog-height", 1.5f);
  number("dialog-x", 3);  // positions stay the list's
  number("dialog-y", 3);
  number("dialog-corner", 0.5f);
  number("dialog-line", 0.25f);
  number("dialog-text", 0.4f);
  number("name-text", 0.3f);

  // The narration comes first this time, so it gets k = 0 and Ann's entry k = 1.
  const std::vector<EventId> candidates{5, 3};
  const auto entries = choice_entries(candidates, dialogs_, scene_, &layout, diagnostics_);
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].box, (LayoutBox{.hor = 0,
                                       .ver = -4 + 1 * 2 * 0.5f,
                                       .width = 5,
                                       .height = 1.5f,
                                       .corner = 0.5f,
                                       .line = 0.25f,
                                       .text_size = 0.4f,
                                       .name_size = 0.3f}));
  // The step still uses Ann's list height of 1, giving 5. Stepping by the layout's 1.5 would give
  // 7.
  EXPECT_EQ(entries[1].box.ver, 1 + 2 * 2 * 1.0f);  // Ann's list, k = 1, not the layout height
  EXPECT_EQ(entries[1].box.height, 1.5f);
  EXPECT_TRUE(diagnostics_.lines.empty());

  // A layout without a content element gives no metrics: the list boxes stay.
  const DialogLayout names_only{.elements = {name}};
  // The name-text number is still set, yet the result must equal the one built with no layout at
  // all.
  const auto plain = choice_entries(candidates, dialogs_, scene_, &names_only, diagnostics_);
  EXPECT_EQ(plain, choice_entries(candidates, dialogs_, scene_, nullptr, diagnostics_));
}

}  // namespace
}  // namespace quillon
