/*
 * Checks how setting names such as "Image:bg:day" become typed keys, and which names are refused.
 * Resolving also changes the registry passed in: group, variant, anchor and parameter names are
 * stored on first mention, so the order of calls decides the indices in the keys. The first test
 * therefore runs one table in order against one registry, then looks at what the registry has
 * collected. The other tests cover refused names, very long nested names, and the object list
 * built from a configuration.
 */
#include <gtest/gtest.h>

#include <set>
#include <unordered_set>

#include "scene/setting_parse.hpp"
#include "support/config_text.hpp"

namespace quillon {
namespace {

// Objects Background (no prefix) and Hero (prefix "hero"), so Object names can resolve.
SettingsRegistry test_registry() {
  // Position in this list is the object's index: Background is object 0 and Hero object 1, as the
  // expected keys assume.
  return SettingsRegistry({SceneObject{"Background", ""}, SceneObject{"Hero", "hero"}});
}

TEST(ResolveName, EveryCategory) {
  SettingsRegistry registry = test_registry();
  // Leaving out the character builds the global key. The result is already optional, so it
  // compares directly with what resolve_name returns, and std::nullopt in the table means the name
  // must be refused.
  const auto key = [](SettingTarget target, std::optional<std::string> character = {}) {
    return std::optional<SettingKey>(SettingKey{std::move(target), std::move(character)});
  };
  // These casts make indices by number without asking the registry, so the table itself states
  // which number a first mention must yield.
  const auto group = [](std::uint32_t i) { return static_cast<GroupIndex>(i); };
  const auto variant = [](std::uint32_t i) { return static_cast<VariantIndex>(i); };
  const auto anchor = [](std::uint32_t i) { return static_cast<AnchorIndex>(i); };
  const auto object = [](std::uint32_t i) { return static_cast<ObjectIndex>(i); };
  struct Case {
    std::string_view name;
    std::optional<SettingKey> expected;
  };
  // In order: the groups, variants and anchors get their indices from first mention here.
  const Case cases[] = {
      {"Color:background", key(ColorKey{{ColorArea::background}})},
      {"Color:foreground", key(ColorKey{{ColorArea::foreground}})},
      {"Color:dialog-text-fill",
       key(ColorKey{{ColorArea::dialog, ColorState::normal, ColorPart::text_fill}})},
      {"Color:choice-select-name-line",
       key(ColorKey{{ColorArea::choice, ColorState::select, ColorPart::name_line}})},
      {"Color:revert-default-text-line",
       key(ColorKey{{ColorArea::revert, ColorState::normal, ColorPart::text_line}})},
      {"Color:menu-default-text-fill",
       key(ColorKey{{ColorArea::menu, ColorState::normal, ColorPart::text_fill}})},
      {"Color:dialog-default-text-fill", std::nullopt},
      {"Color:menu-text-fill", std::nullopt},
      {"Color:choice-hover-text-fill", std::nullopt},
      {"Color:title-default-text-fill", std::nullopt},
      {"Color:dialog-text-colour", std::nullopt},
      {"Color:Background", std::nullopt},
      {"Timing:auto-next", key(TimingKey{Timing::auto_next})},
      {"Timing:letter", key(TimingKey{Timing::letter})},
      {"Timing:view", key(TimingKey{Timing::view})},
      {"Timing:Letter", std::nullopt},
      {"Image:bg:day", key(ImageKey{group(0), variant(0)})},
      {"Image:bg:night", key(ImageKey{group(0), variant(1)})},
      {"Image:a:b:c", key(ImageKey{group(1), variant(0)})},  // group "a:b"
      {"Image:bg:day", key(ImageKey{group(0), variant(0)})},
      {"Image:bg", std::nullopt},
      {"Anchor:bg:left", key(AnchorKey{group(0), anchor(0)})},
      {"Anchor:hero:left", key(AnchorKey{group(2), anchor(0)})},  // anchors are global
      {"Anchor:hero:right", key(AnchorKey{group(2), anchor(1)})},
      {"Transform:bg:scale", key(GroupScaleKey{group(0)})},
      {"Transform:x:y:scale", key(GroupScaleKey{group(3)})},  // group "x:y"
      {"Transform:bg:zoom", std::nullopt},
      {"Object:Hero:image", key(ObjectImageKey{object(1)})},
      {"Object:Background:hor", key(ObjectLayoutKey{object(0), ObjectLayoutField::hor})},
      {"Object:Hero:ver", key(ObjectLayoutKey{object(1), ObjectLayoutField::ver})},
      {"Object:Hero:scale", key(ObjectLayoutKey{object(1), ObjectLayoutField::scale})},
      {"Object:Hero:anchor", key(ObjectAnchorKey{object(1)})},
      {"Object:Character:hor", std::nullopt},  // not declared here
      {"Object:Hero:b:hor", std::nullopt},     // property "b:hor"
      {"Object:Hero:width", std::nullopt},
      {"Layout:Main:hor", key(LayoutKey{LayoutBoxName::main, LayoutField::hor})},
      {"Layout:List:text-size", key(LayoutKey{LayoutBoxName::list, LayoutField::text_size})},
      {"Layout:Menu:name-size", key(LayoutKey{LayoutBoxName::menu, LayoutField::name_size})},
      {"Layout:View:zoom", key(LayoutKey{LayoutBoxName::view, LayoutField::zoom})},
      {"Layout:View:width", std::nullopt},
      {"Layout:Main:zoom", std::nullopt},
      {"Layout:Dialog:hor", std::nullopt},
      {"Parameter:Color:box-fill", key(CustomColorKey{"box-fill"})},
      {"Parameter:Number:box-width", key(CustomNumberKey{"box-width"})},
      {"Parameter:Number:a:b", key(CustomNumberKey{"a:b"})},
      {"Parameter:Text:x", std::nullopt},
      {"Character:Ann:name", key(DisplayNameKey{}, "Ann")},
      {"Character:Ann:Timing:letter", key(TimingKey{Timing::letter}, "Ann")},
      {"Character:Ann:Object:Hero:hor",
       key(ObjectLayoutKey{object(1), ObjectLayoutField::hor}, "Ann")},
      {"Character:Ann:Image:bg:day", key(ImageKey{group(0), variant(0)}, "Ann")},
      {"Character:Ann:Character:Ben:Timing:letter", key(TimingKey{Timing::letter}, "Ann")},
      {"Character:Ann:Character:Ben:name", key(DisplayNameKey{}, "Ann")},
      {"Character:Ann:Timing:slow", std::nullopt},
      {"Character:Ann", std::nullopt},
      {"Character:Ann:description", std::nullopt},
      {"Timing", std::nullopt},
      {"Sound:volume", std::nullopt},
      {"color:background", std::nullopt},
      {"-", std::nullopt},
  };
  // One set tells keys apart by order, the other by hash and equality. Equal keys with different
  // hashes could make the hashed set larger, and different keys that the ordering treats as
  // equivalent would make the ordered set smaller, so a disagreement shows in the sizes.
  std::set<SettingKey> ordered;
  std::unordered_set<SettingKey> hashed;
  for (const Case& c : cases) {
    // A call may add names to the registry, so moving or dropping a row can shift the indices
    // expected in later rows: bg gets 0, "a:b" 1, hero 2 and "x:y" 3.
    const auto resolved = resolve_name(c.name, registry);
    EXPECT_EQ(resolved, c.expected) << c.name;
    if (resolved) {
      ordered.insert(*resolved);
      hashed.insert(*resolved);
    }
  }
  // Hashing and ordering agree on which keys are the same (Image:bg:day appears twice, and
  // Character-bound keys differ from their global forms).
  EXPECT_EQ(hashed.size(), ordered.size());
  // 36 rows resolve, and three of them repeat an earlier key: the second "Image:bg:day" and the
  // two "Character:Ann:Character:Ben:" names, where the outer character wins and Ben is dropped.
  // That leaves 33.
  EXPECT_EQ(ordered.size(), 33u);
  // Fatal on a mismatch, because the name lookups after it reach up to index 3.
  ASSERT_EQ(registry.group_count(), 4u);
  EXPECT_EQ(registry.group_name(group(1)), "a:b");
  EXPECT_EQ(registry.group_name(group(3)), "x:y");
  // Variants are numbered within their group: bg has day and night, and the repeated day adds
  // nothing.
  EXPECT_EQ(registry.variant_count(group(0)), 2u);
  EXPECT_EQ(registry.anchor_count(), 2u);
  // Parameter names are kept per type in order of first mention.
  EXPECT_EQ(registry.color_parameters(), std::vector<std::string>{"box-fill"});
  EXPECT_EQ(registry.number_parameters(), (std::vector<std::string>{"box-width", "a:b"}));
}

// "Image:g" and "Transform:g:zoom" mention a group before they turn out to be invalid, so a
// resolver that registered g while still reading would leave it behind. The last name checks the
// same behind a character prefix.
TEST(ResolveName, RejectedNamesCreateNothing) {
  SettingsRegistry registry;
  for (const std::string_view name :
       {"Transform:g:zoom", "Image:g", "Object:Nobody:image", "Character:Ann:Transform:g:size"}) {
    EXPECT_FALSE(resolve_name(name, registry)) << name;
  }
  EXPECT_EQ(registry.group_count(), 0u);
}

TEST(ResolveName, DeeplyNestedCharacterFormsResolve) {
  // A dialog line can be any length; nesting must not be bounded by the stack.
  std::string name;
  // The prefix is 14 characters, so the name grows to 2,800,000. One recursive call per prefix
  // would need 200,000 nested frames.
  for (int i = 0; i < 200000; ++i) name += "Character:Ann:";
  SettingsRegistry registry;
  EXPECT_EQ(resolve_name(name + "Timing:letter", registry),
            (SettingKey{TimingKey{Timing::letter}, "Ann"}));
  // A refusal at the innermost part must also come back through all the prefixes.
  EXPECT_FALSE(resolve_name(name + "Timing:slow", registry));
}

TEST(SettingsRegistry, LayerKeysDeclareObjects) {
  // "Layer" has no object name: it stays for the settings reader.
  ConfigMap config = test_support::config_text(R"(Layer orphan
# Title
title T
# Layer
Sky
Hero hero
Odd:name x
)");
  // Reading the objects also takes their "Layer:" keys out of the map, which is why config is not
  // const.
  const SettingsRegistry registry = SettingsRegistry::from_config(config);
  EXPECT_EQ(registry.objects(),
            (std::vector<SceneObject>{{"Sky", ""}, {"Hero", "hero"}, {"Odd:name", "x"}}));
  EXPECT_EQ(config.keys_with_prefix("Layer"), std::vector<std::string>{"Layer"});
  EXPECT_TRUE(config.contains("Title:title"));

  // One declared object is enough to replace the default pair; nothing is added to it.
  ConfigMap single;
  single.insert("Layer:Only", "");
  EXPECT_EQ(SettingsRegistry::from_config(single).objects(),
            (std::vector<SceneObject>{{"Only", ""}}));

  // Without a "Layer:" key the registry falls back to Background and Character, in that order.
  ConfigMap none;
  EXPECT_EQ(SettingsRegistry::from_config(none).objects(),
            (std::vector<SceneObject>{{"Background", ""}, {"Character", ""}}));
}

}  // namespace
}  // namespace quillon
