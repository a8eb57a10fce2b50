/*
 * Checks how SceneSettings answers lookups from three levels of values (dialog, then aspect, then
 * configuration) laid over built-in defaults. Within the dialog and aspect levels a global value
 * beats a character's own; within the configuration the character's own value wins. The fixture
 * turns text into changes through the parser and one registry, applies them at a level, and reads
 * the outcome back. Clearing a level uncovers what lies beneath it, while the registry keeps the
 * numbers it has given to names.
 */
#include <gtest/gtest.h>

#include "scene/setting_parse.hpp"

namespace quillon {
namespace {

TEST(SceneSettings, Defaults) {
  // No change is applied in this test, so each lookup falls through all levels to the built-in
  // value.
  const SceneSettings settings;
  const std::pair<Timing, float> timings[] = {{Timing::auto_next, 2.0f},
                                              {Timing::letter, 0.05f},
                                              {Timing::line, 0.5f},
                                              {Timing::select, 0.5f},
                                              {Timing::view, 0.0f}};
  for (const auto& [timing, seconds] : timings) {
    EXPECT_FLOAT_EQ(settings.timing(timing, ""), seconds);
  }
  EXPECT_EQ(settings.layout_box(LayoutBoxName::main, ""),
            (LayoutBox{0, 3, 12, 2, 0.25f, 0.015625f, 0.33333334f, 0.16666667f}));
  // Asking for a character without values of her own must give the same defaults as the global
  // lookup.
  EXPECT_EQ(settings.layout_box(LayoutBoxName::list, "Ann"),
            (LayoutBox{0, -4, 8, 0.5f, 0.25f, 0.015625f, 0.25f, 0.16666667f}));
  EXPECT_EQ(settings.layout_box(LayoutBoxName::menu, ""),
            (LayoutBox{0, 0, 8, 0.35f, 0.1f, 0.015625f, 0.2f, 0.3f}));
  EXPECT_EQ(settings.view(""), (ViewLayout{0, 0, 1}));

  // The packed value has alpha in the top byte, then blue, green and red. 0xff000000 is therefore
  // opaque black, and the foreground's 0x00000000 is fully transparent, so it hides nothing.
  EXPECT_EQ(settings.color(ColorSlot{ColorArea::background}, "").abgr, 0xff000000u);
  EXPECT_EQ(settings.color(ColorSlot{ColorArea::foreground}, "").abgr, 0x00000000u);
  const auto quad = [](std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
    return ColorSet{Color{a}, Color{b}, Color{c}, Color{d}};
  };
  const ColorSet dialog = quad(0xffffffff, 0xff000000, 0xffffffff, 0xff000000);
  // Differs from the dialog set only in the second colour, dark grey 0x404040 in place of black.
  const ColorSet choice_select = quad(0xffffffff, 0xff404040, 0xffffffff, 0xff000000);
  EXPECT_EQ(settings.color_set(ColorArea::dialog, ColorState::normal, ""), dialog);
  for (const ColorArea area : {ColorArea::choice, ColorArea::revert}) {
    EXPECT_EQ(settings.color_set(area, ColorState::normal, ""), dialog);
    EXPECT_EQ(settings.color_set(area, ColorState::select, ""), choice_select);
  }
  EXPECT_EQ(settings.color_set(ColorArea::menu, ColorState::normal, ""),
            quad(0xffb4b4b4, 0xf01e1e1e, 0xffffffff, 0xf01e1e1e));
  EXPECT_EQ(settings.color_set(ColorArea::menu, ColorState::select, ""),
            quad(0xffffffff, 0xb4785050, 0xffffffff, 0xf01e1e1e));

  EXPECT_EQ(settings.object_state(ObjectIndex{0}, ""), ObjectState{});
  EXPECT_EQ(settings.group_count(), 0u);
  // display_name reports only a name that was set, while shown_name falls back to the character's
  // own name.
  EXPECT_FALSE(settings.display_name("Ann"));
  EXPECT_EQ(settings.shown_name("Ann"), "Ann");
  // Custom parameters have no built-in value, so an unset one comes back empty and the caller has
  // to choose a fallback.
  EXPECT_FALSE(settings.custom_number("width", ""));
  EXPECT_FALSE(settings.custom_color("fill", ""));
}

// Applies "name value" at a level, through the same parser the readers use.
class Levels : public ::testing::Test {
 protected:
  // Shared by set and remove, so a name leads to the same key in both. Clearing a level of the
  // settings does not reset it.
  SettingsRegistry registry;
  SceneSettings settings;
  CollectedDiagnostics diagnostics;

  // The parser's result is checked twice: it must have succeeded, and it must hold a change. A
  // failed ASSERT_TRUE leaves only this helper, so the calling test goes on without the value.
  void set(SettingLevel level, std::string_view name, std::string_view text) {
    auto change = parse_pair(registry, name, text, diagnostics);
    ASSERT_TRUE(change && *change) << name;
    settings.apply(**change, level);
  }
  // The name must resolve, since the result is dereferenced unchecked. Only the value at the given
  // level is addressed; other levels keep theirs.
  void remove(SettingLevel level, std::string_view name) {
    settings.apply(unset(*resolve_name(name, registry)), level);
  }
  float letter(std::string_view character) const {
    return settings.timing(Timing::letter, character);
  }
};

TEST_F(Levels, LookupOrderAcrossLevelsAndCharacters) {
  using enum SettingLevel;
  set(configuration, "Character:Ann:Timing:letter", "0.1");
  EXPECT_FLOAT_EQ(letter("Ann"), 0.1f);
  // Ann's value must not leak: Ben and the global lookup still get the default 0.05.
  EXPECT_FLOAT_EQ(letter("Ben"), 0.05f);
  EXPECT_FLOAT_EQ(letter(""), 0.05f);

  // Within the configuration level the per-character value wins over the global one.
  set(configuration, "Timing:letter", "0.2");
  EXPECT_FLOAT_EQ(letter("Ann"), 0.1f);
  EXPECT_FLOAT_EQ(letter("Ben"), 0.2f);

  // Aspect level: per-character beats the configuration, global beats per-character.
  set(aspect, "Character:Ben:Timing:letter", "0.3");
  EXPECT_FLOAT_EQ(letter("Ben"), 0.3f);
  EXPECT_FLOAT_EQ(letter("Ann"), 0.1f);
  set(aspect, "Timing:letter", "0.4");
  // The aspect's global 0.4 now covers three values at once: Ben's 0.3 in the same level, and
  // Ann's 0.1 and the global 0.2 in the configuration.
  EXPECT_FLOAT_EQ(letter("Ann"), 0.4f);
  EXPECT_FLOAT_EQ(letter("Ben"), 0.4f);

  // Dialog level over everything; its global value overrides Ann's own dialog value too.
  set(dialog, "Character:Ann:Timing:letter", "0.5");
  EXPECT_FLOAT_EQ(letter("Ann"), 0.5f);
  EXPECT_FLOAT_EQ(letter("Ben"), 0.4f);
  set(dialog, "Timing:letter", "0.6");
  EXPECT_FLOAT_EQ(letter("Ann"), 0.6f);
  EXPECT_FLOAT_EQ(letter(""), 0.6f);

  // Removing the dialog global shows Ann's dialog value again, and the aspect global to others.
  remove(dialog, "Timing:letter");
  // Ann's 0.5 was only covered by the global 0.6, not overwritten by it.
  EXPECT_FLOAT_EQ(letter("Ann"), 0.5f);
  EXPECT_FLOAT_EQ(letter("Ben"), 0.4f);

  // Clearing drops global and per-character values together, so Ann goes from 0.5 to the aspect's
  // 0.4, and after the next clear to her configured 0.1.
  settings.clear(dialog);
  EXPECT_FLOAT_EQ(letter("Ann"), 0.4f);
  settings.clear(aspect);
  EXPECT_FLOAT_EQ(letter("Ann"), 0.1f);
  EXPECT_FLOAT_EQ(letter("Ben"), 0.2f);
  EXPECT_FLOAT_EQ(letter(""), 0.2f);

  // The configuration's global value stays; its per-character value can be removed.
  remove(configuration, "Timing:letter");
  remove(configuration, "Character:Ann:Timing:letter");
  // Ann's 0.1 is gone, yet she gets 0.2 and not the default 0.05, because unsetting the global
  // value had no effect at this level.
  EXPECT_FLOAT_EQ(letter("Ann"), 0.2f);
}

TEST_F(Levels, ListsGrowOnDemandAndClearWithTheLevel) {
  using enum SettingLevel;
  // Mention three groups; only the last gets values, far beyond the current end.
  resolve_name("Image:a:x", registry);
  // Only the registration matters here, so the result is dropped: a takes index 0 and b index 1,
  // which leaves 2 for c.
  resolve_name("Image:b:x", registry);
  set(dialog, "Image:c:front", "c/front.png");
  set(dialog, "Anchor:c:low", "0 1");
  set(aspect, "Transform:c:scale", "2");
  const GroupIndex c = *registry.find_group("c");
  ASSERT_EQ(settings.group_count(), 3u);
  EXPECT_EQ(settings.variant_path(c, VariantIndex{0}, ""), "c/front.png");
  // Group 0 lies within the grown list but has no path, and group 7 lies past its end. Both read
  // as empty.
  EXPECT_FALSE(settings.variant_path(GroupIndex{0}, VariantIndex{0}, ""));
  EXPECT_FALSE(settings.variant_path(GroupIndex{7}, VariantIndex{0}, ""));
  EXPECT_EQ(settings.anchor_position(c, AnchorIndex{0}, ""), (Position{0, 1}));
  EXPECT_FALSE(settings.anchor_position(c, AnchorIndex{1}, ""));
  EXPECT_FLOAT_EQ(settings.group_scale(c, ""), 2.0f);
  // A scale has a neutral default, so an unknown group gives 1 where a path or position would be
  // empty.
  EXPECT_FLOAT_EQ(settings.group_scale(GroupIndex{9}, ""), 1.0f);

  set(configuration, "Object:Character:image", "c");
  set(dialog, "Object:Character:hor", "-0.3");
  set(dialog, "Object:Character:anchor", "low");
  set(aspect, "Character:Ann:Object:Character:scale", "0.5");
  // Each field is looked up on its own: the image comes from the configuration, -0.3 and the
  // anchor from the dialog level, 0.5 from Ann's aspect value, and the vertical position 0 from
  // the defaults.
  EXPECT_EQ(settings.object_state(ObjectIndex{1}, "Ann"),
            (ObjectState{c, -0.3f, 0, 0.5f, AnchorIndex{0}}));
  // An empty image value at the dialog level hides the configured image.
  set(dialog, "Object:Character:image", "");
  // An empty image counts as a set value meaning no image, so the lookup stops there instead of
  // going on to the configured c.
  EXPECT_FALSE(settings.object_state(ObjectIndex{1}, "").image);

  settings.clear(dialog);
  settings.clear(aspect);
  EXPECT_EQ(settings.object_state(ObjectIndex{1}, "Ann"), (ObjectState{c, 0, 0, 1, std::nullopt}));
  EXPECT_FALSE(settings.variant_path(c, VariantIndex{0}, ""));
  // Unlike the path, the anchor given earlier stays known after the clear and reads as (0, 0), not
  // as empty.
  EXPECT_EQ(settings.anchor_position(c, AnchorIndex{0}, ""), (Position{0, 0}));
  EXPECT_FLOAT_EQ(settings.group_scale(c, ""), 1.0f);
}

TEST_F(Levels, GroupsHoldOnlyTheAnchorsTheyAreGiven) {
  using enum SettingLevel;
  // Anchor numbers are shared by all groups; here each group names an anchor of its own.
  for (const char* name : {"Anchor:a:one", "Anchor:b:two", "Anchor:c:three"}) {
    set(configuration, name, "1 2");
  }
  const GroupIndex c = *registry.find_group("c");
  const AnchorIndex one = *registry.find_anchor("one");
  const AnchorIndex three = *registry.find_anchor("three");
  EXPECT_EQ(settings.anchor_position(c, three, ""), (Position{1, 2}));
  EXPECT_FALSE(settings.anchor_position(c, one, ""));
  // The count is 3 although c holds a position for number 2 only, so code that walks the indices
  // must expect empty positions.
  EXPECT_EQ(settings.anchor_count(c), 3u);

  // So a group's storage follows its own anchors, not the number of anchors in the story: an
  // anchor numbered far beyond the others costs one entry.
  const SettingKey far{AnchorKey{c, AnchorIndex{0xfffffff0u}}, std::nullopt};
  // Applied directly, since the registry hands out numbers in sequence and could not reach this
  // one from a few names.
  settings.apply(SettingChange{far, SettingData{Position{3, 4}}}, dialog);
  EXPECT_EQ(settings.anchor_position(c, AnchorIndex{0xfffffff0u}, ""), (Position{3, 4}));
  settings.clear(dialog);
  EXPECT_EQ(settings.anchor_position(c, AnchorIndex{0xfffffff0u}, ""), (Position{0, 0}));
  EXPECT_EQ(settings.anchor_position(c, three, ""), (Position{1, 2}));
}

TEST_F(Levels, NamesParametersAndColoursFollowTheSameOrder) {
  using enum SettingLevel;
  set(configuration, "Character:Ann:name", "Annabel");
  set(dialog, "Character:Ben:name", "");
  set(configuration, "Parameter:Number:pad", "0.25");
  set(dialog, "Character:Ann:Parameter:Number:pad", "1");
  set(aspect, "Character:Ann:Color:dialog-name-fill", "red");
  set(configuration, "Parameter:Color:fill", "00f");
  set(configuration, "Layout:View:zoom", "2");
  set(dialog, "Character:Ann:Layout:View:hor", "3");

  EXPECT_EQ(settings.shown_name("Ann"), "Annabel");
  EXPECT_EQ(settings.display_name("Ben"), "");  // set, and empty
  EXPECT_EQ(settings.shown_name("Ben"), "");
  EXPECT_EQ(settings.shown_name("Cy"), "Cy");
  // Ben's name was set at the dialog level, so he is not listed.
  EXPECT_EQ(settings.characters_with_configured_name(), std::vector<std::string>{"Ann"});
  EXPECT_EQ(settings.custom_number("pad", "Ann"), 1.0f);
  EXPECT_EQ(settings.custom_number("pad", ""), 0.25f);
  // "00f" is blue with full alpha, which packs to 0xffff0000; red, used for Ann's name, packs to
  // 0xff0000ff.
  EXPECT_EQ(settings.custom_color("fill", "Ann"), Color{0xffff0000});
  // Numbers and colours are separate sets of parameters, so the number "pad" is not found as a
  // colour.
  EXPECT_FALSE(settings.custom_color("pad", "Ann"));
  EXPECT_EQ(settings.color_set(ColorArea::dialog, ColorState::normal, "Ann").name_fill,
            Color{0xff0000ff});
  EXPECT_EQ(settings.color_set(ColorArea::dialog, ColorState::normal, "Ben").name_fill,
            Color{0xff000000});
  // The view is merged field by field: 3 from Ann's dialog value, 0 from the defaults, zoom 2 from
  // the configuration.
  EXPECT_EQ(settings.view("Ann"), (ViewLayout{3, 0, 2}));

  settings.clear(dialog);
  EXPECT_EQ(settings.custom_number("pad", "Ann"), 0.25f);
  // With the empty dialog name cleared, Ben has no display name at all, which differs from having
  // an empty one.
  EXPECT_FALSE(settings.display_name("Ben"));
  EXPECT_EQ(settings.view("Ann"), (ViewLayout{0, 0, 2}));
}

// The characters list shows the characters in the order their display names are configured,
// whatever their names sort as; names from dialogs do not add characters.
TEST_F(Levels, ConfiguredNamesKeepTheirOrder) {
  const auto configuration = SettingLevel::configuration;
  set(configuration, "Character:Zed:name", "Zedekiah");
  set(configuration, "Character:Ann:name", "Annabel");
  set(configuration, "Character:Zed:name", "Zed");
  set(SettingLevel::dialog, "Character:Bo:name", "Bo");
  // Setting Zed a second time replaces his display name but keeps his first place; sorting would
  // put Ann ahead.
  EXPECT_EQ(settings.characters_with_configured_name(), (std::vector<std::string>{"Zed", "Ann"}));
}

}  // namespace
}  // namespace quillon
