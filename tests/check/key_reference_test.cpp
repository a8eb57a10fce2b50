// The README's key reference against the program's own tables: a name the program knows and the
// README does not show fails here.
#include <fmt/core.h>
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "layout/dialog_layout.hpp"
#include "scene/setting_parse.hpp"
#include "scene/settings_registry.hpp"

namespace quillon {
namespace {

std::string readme() {
  std::ifstream in(std::string(QUILLON_SOURCE_DIR) + "/README.md");
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

bool shows(const std::string& text, std::string_view name) {
  return text.find(fmt::format("`{}`", name)) != std::string::npos;
}

TEST(KeyReference, EverySettingWordAndLayoutProperty) {
  const std::string text = readme();
  ASSERT_FALSE(text.empty());
  for (const std::string_view category : setting_categories()) {
    EXPECT_NE(text.find(fmt::format("`{}:", category)), std::string::npos) << category;
  }
  // Each word of every fixed name: the README lists the words of each category once.
  SettingsRegistry registry;
  for (const std::string& name : fixed_setting_names(registry)) {
    const std::size_t colon = name.rfind(':');
    std::string_view word = std::string_view(name).substr(colon + 1);
    if (name.starts_with("Color:")) {
      // "choice-select-text-line": the area, the state and the part are listed apart.
      for (const std::string_view part : {"text-line", "text-fill", "name-line", "name-fill"}) {
        if (word.ends_with(part)) word = part;
      }
    }
    EXPECT_TRUE(shows(text, word) || shows(text, name)) << name;
  }
  for (const std::string_view property : layout_property_names()) {
    EXPECT_TRUE(shows(text, property)) << property;
  }
}

// The list of layout properties is the one the reader applies: each is taken without a
// warning, and anything else draws one.
TEST(KeyReference, LayoutPropertiesAreTheReadersOwn) {
  for (const std::string_view property : layout_property_names()) {
    CollectedDiagnostics diagnostics;
    const std::string value = property == "text" ? "name" : property == "visible" ? "always" : "p";
    (void)parse_layout(fmt::format("## box\n{} {}\n", property, value), diagnostics);
    EXPECT_TRUE(diagnostics.lines.empty()) << property;
  }
  CollectedDiagnostics diagnostics;
  (void)parse_layout("## box\nshadow p\n", diagnostics);
  EXPECT_EQ(diagnostics.lines, std::vector<std::string>{"Unknown layout property: shadow"});
}

}  // namespace
}  // namespace quillon
