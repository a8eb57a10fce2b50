/*
 * Tests the reading of style colours from digits and of the style section of a configuration.
 * read_style_settings starts from built-in defaults, takes the "Style:" keys out of the map,
 * replaces a default where both name and colour are valid and reports the rest. Keys of other
 * sections stay in the map for later readers.
 */
#include "player/style/style_settings.hpp"

#include <gtest/gtest.h>

#include "support/config_text.hpp"

namespace quillon {
namespace {

TEST(StyleColor, DigitForms) {
  struct Case {
    std::string_view text;
    std::optional<Color> color;
  };
  // One digit is a doubled grey, 8 to 0x88 = 136, and two digits are one grey byte, 3c = 60. Three
  // or four digits are doubled one by one, so 0008 is black with alpha 136. Six or eight are full
  // bytes. Without alpha digits alpha is 255.
  const Case cases[] = {
      {"ffd700", Color::from_rgba(255, 215, 0, 255)},
      {"8", Color::from_rgba(136, 136, 136, 255)},
      {"0008", Color::from_rgba(0, 0, 0, 136)},
      {"3c", Color::from_rgba(60, 60, 60, 255)},
      {"f0a", Color::from_rgba(255, 0, 170, 255)},
      {"ff00aa", Color::from_rgba(255, 0, 170, 255)},
      {"0A141E28", Color::from_rgba(10, 20, 30, 40)},
      {"#ffd700", std::nullopt},  // no prefix mark
      {"fffff", std::nullopt},    // five digits
      {"fffffffff", std::nullopt},
      {"", std::nullopt},
      {"red", std::nullopt},  // names are scene colours only
      {"12g", std::nullopt},
      {" fff", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_style_color(c.text), c.color) << c.text;
}

TEST(StyleSettings, DefaultsWithoutKeys) {
  ConfigMap config;
  config.insert("Color:menu-default-text-fill", "000");
  CollectedDiagnostics diag;
  const StyleSettings style = read_style_settings(config, diag);
  const std::pair<StyleColor, Color> defaults[] = {
      {StyleColor::overlay, Color::from_rgba(0, 0, 0, 160)},
      {StyleColor::toolbar_background, Color::from_rgba(10, 10, 10, 140)},
      {StyleColor::toolbar_text, Color::from_rgba(180, 180, 180, 255)},
      {StyleColor::toolbar_hover, Color::from_rgba(60, 60, 60, 120)},
      {StyleColor::toolbar_active, Color::from_rgba(40, 60, 100, 160)},
      {StyleColor::toolbar_active_text, Color::from_rgba(100, 180, 255, 255)},
      {StyleColor::title_text, Color::from_rgba(255, 255, 255, 255)},
  };
  for (const auto& [color, value] : defaults) {
    EXPECT_EQ(style.get(color), value) << style_color_name(color);
  }
  EXPECT_TRUE(diag.lines.empty());
  EXPECT_EQ(config.size(), 1u);  // other keys are left for the scene
}

TEST(StyleSettings, KeysMessagesAndOrder) {
  // Each "# Style" heading puts "Style:" before the keys below it, and a later heading of the same
  // name continues the section.
  ConfigMap config = test_support::config_text(R"(
# Style
toolbar-hover #123456
# Timing
letter 0.1
# Style
menu-background zz
title-text ffd700
menu-text fff
overlay 0008
)");  // menu-background: the colour is parsed before the name
  CollectedDiagnostics diag;
  const StyleSettings style = read_style_settings(config, diag);
  // Messages follow the order of the lines. menu-text has a valid colour, so it gets as far as the
  // check of its name.
  EXPECT_EQ(diag.lines, (std::vector<std::string>{
                            "Invalid style color for toolbar-hover: #123456",
                            "Invalid style color for menu-background: zz",
                            "Unknown style setting: menu-text (menu colors moved to Color:menu-*)",
                        }));
  EXPECT_EQ(style.get(StyleColor::title_text), Color::from_rgba(255, 215, 0, 255));
  EXPECT_EQ(style.get(StyleColor::overlay), Color::from_rgba(0, 0, 0, 136));
  // The rejected colour leaves the default in place.
  EXPECT_EQ(style.get(StyleColor::toolbar_hover), Color::from_rgba(60, 60, 60, 120));
  // Every Style: key is consumed, rejected or not.
  EXPECT_EQ(config.keys_with_prefix("Style:").size(), 0u);
  EXPECT_TRUE(config.contains("Timing:letter"));
}

}  // namespace
}  // namespace quillon
