// The README's key reference against the program's own tables: a name the program knows and the
// README does not show fails here, and so does a name the README shows that the program does
// not know.
#include <fmt/core.h>
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "layout/dialog_layout.hpp"
#include "player/style/style_settings.hpp"
#include "player/user_settings/user_settings.hpp"
#include "scene/setting_parse.hpp"
#include "scene/settings_registry.hpp"
#include "start/aspect_settings.hpp"
#include "start/character_descriptions.hpp"
#include "start/launcher.hpp"
#include "start/startup.hpp"
#include "start/startup_settings.hpp"
#include "text/formatted_text.hpp"

namespace quillon {
namespace {

std::string readme() {
  std::ifstream in(std::string(QUILLON_SOURCE_DIR) + "/README.md");
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// "a{b,c}d{e,f}" as each of abde, abdf, acde, acdf.
std::vector<std::string> expand_braces(const std::string& text) {
  const std::size_t open = text.find('{');
  if (open == std::string::npos) return {text};
  const std::size_t close = text.find('}', open);
  if (close == std::string::npos) return {text};
  std::vector<std::string> out;
  const std::string words = text.substr(open + 1, close - open - 1);
  for (std::size_t start = 0;;) {
    const std::size_t comma = words.find(',', start);
    const std::string word = words.substr(start, comma - start);
    for (std::string& rest : expand_braces(text.substr(close + 1))) {
      out.push_back(text.substr(0, open) + word + rest);
    }
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return out;
}

// The code spans of a table cell (`x`, or `` x `` around a backtick), \| read as |.
std::vector<std::string> code_spans(std::string_view cell) {
  std::vector<std::string> spans;
  for (std::size_t at = cell.find('`'); at != std::string_view::npos; at = cell.find('`', at)) {
    std::size_t ticks = 0;
    while (at + ticks < cell.size() && cell[at + ticks] == '`') ++ticks;
    const std::string fence(ticks, '`');
    const std::size_t end = cell.find(fence, at + ticks);
    if (end == std::string_view::npos) break;
    std::string span(cell.substr(at + ticks, end - at - ticks));
    if (ticks > 1 && span.size() >= 2 && span.front() == ' ' && span.back() == ' ') {
      span = span.substr(1, span.size() - 2);
    }
    for (std::size_t bar = span.find("\\|"); bar != std::string::npos; bar = span.find("\\|")) {
      span.erase(bar, 1);
    }
    spans.push_back(std::move(span));
    at = end + ticks;
  }
  return spans;
}

// The names in the first column of the table under "### {heading}" of the key reference, each
// brace group expanded.
std::vector<std::string> reference_names(const std::string& text, std::string_view heading) {
  std::vector<std::string> names;
  const std::size_t reference = text.find("\n## Key reference\n");
  if (reference == std::string::npos) return names;
  const std::size_t section = text.find(fmt::format("\n### {}\n", heading), reference);
  if (section == std::string::npos) return names;
  std::size_t at = text.find('\n', section + 1) + 1;
  while (at < text.size() && text[at] != '#') {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    const std::string_view line(text.data() + at, end - at);
    at = end + 1;
    if (!line.starts_with("| ")) continue;
    // The first cell ends at the first bar that is not escaped.
    std::size_t bar = 1;
    while ((bar = line.find('|', bar + 1)) != std::string_view::npos && line[bar - 1] == '\\') {
    }
    for (const std::string& span : code_spans(line.substr(1, bar - 1))) {
      for (std::string& name : expand_braces(span)) names.push_back(std::move(name));
    }
  }
  return names;
}

bool has(const std::vector<std::string>& names, std::string_view name) {
  return std::ranges::find(names, name) != names.end();
}

// A name of the reference matches a name of the program: the same, or the same with a name the
// story makes up (`<object>`) in place of one part.
bool matches(const std::string& pattern, const std::string& name) {
  if (pattern.find('<') == std::string::npos) return pattern == name;
  const std::string expression =
      std::regex_replace(pattern, std::regex("<[^>]*>"), std::string("[^:]+"));
  return std::regex_match(name, std::regex(expression));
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

// Every start-up key in the configuration table, and nothing there the start-up does not take.
TEST(KeyReference, ConfigurationKeysAreTheStartUpsOwn) {
  const std::vector<std::string> names = reference_names(readme(), "Configuration keys");
  ASSERT_FALSE(names.empty());
  std::set<std::string> known{std::string(kBaseDirectoryKey), std::string(kDialogLayoutKey)};
  for (const std::string_view key : kStoryPathKeys) known.emplace(key);
  for (const std::string_view key : kStartupKeys) known.emplace(key);
  for (const std::string_view key : kFontKeys) known.emplace(key);
  for (std::size_t kind = 0; kind < kUserSettingKindCount; ++kind) {
    known.insert(fmt::format("User:{}", user_setting_name(static_cast<UserSettingKind>(kind))));
  }
  for (std::size_t color = 0; color < kStyleColorCount; ++color) {
    known.insert(fmt::format("Style:{}", style_color_name(static_cast<StyleColor>(color))));
  }
  for (const std::string& key : known) EXPECT_TRUE(has(names, key)) << key;
  for (const std::string& name : names) {
    if (name.find('<') == std::string::npos) {
      EXPECT_TRUE(known.contains(name)) << name;
    }
  }
  // The keys of the forms the start-up reads by their parts.
  const auto shown = [&](std::string_view prefix, std::string_view suffix) {
    return std::ranges::any_of(names, [&](const std::string& name) {
      return name.starts_with(prefix) && name.ends_with(suffix) && name.find('<') != name.npos;
    });
  };
  EXPECT_TRUE(shown(kAspectPrefix, "")) << kAspectPrefix;
  EXPECT_TRUE(shown(kCharacterPrefix, kDescriptionSuffix)) << kDescriptionSuffix;
}

// Every scene setting name the scene resolves whatever the story names is in the scene table,
// each category has a row, and every row names a setting the scene knows.
TEST(KeyReference, SceneSettingsAreTheScenesOwn) {
  const std::vector<std::string> names = reference_names(readme(), "Scene settings");
  ASSERT_FALSE(names.empty());
  SettingsRegistry registry;
  for (const std::string& name : fixed_setting_names(registry)) {
    EXPECT_TRUE(std::ranges::any_of(names, [&](const std::string& p) { return matches(p, name); }))
        << name;
  }
  for (const std::string_view category : setting_categories()) {
    EXPECT_TRUE(std::ranges::any_of(names, [&](const std::string& name) {
      return name.starts_with(fmt::format("{}:", category));
    })) << category;
  }
  for (const std::string& name : names) {
    // The scene's objects come from the Layer keys, which the registry reads itself.
    if (name.starts_with("Layer:")) continue;
    std::string example = std::regex_replace(name, std::regex("<object>"), "Background");
    example = std::regex_replace(example, std::regex("<setting>"), "Timing:letter");
    example = std::regex_replace(example, std::regex("<[^>]*>"), "x");
    EXPECT_TRUE(resolve_name(example, registry)) << name;
  }
}

// The layout properties, the markup characters and the lines of the reader's settings file:
// the README's tables hold exactly the program's.
TEST(KeyReference, LayoutMarkupAndReaderSettingsAreThePrograms) {
  const std::string text = readme();
  std::set<std::string> properties;
  for (const std::string_view property : layout_property_names()) properties.emplace(property);
  const std::vector<std::string> listed = reference_names(text, "Dialog layout properties");
  EXPECT_EQ(std::set<std::string>(listed.begin(), listed.end()), properties);

  std::set<std::string> markup;
  for (const char c : kMarkupCharacters) markup.insert(std::string(1, c));
  const std::vector<std::string> characters = reference_names(text, "Markup");
  EXPECT_EQ(std::set<std::string>(characters.begin(), characters.end()), markup);

  std::set<std::string> lines{std::string(kFullscreenSettingName), std::string(kMuteSettingName),
                              std::string(kSelfVoicingSettingName),
                              std::string(kTextScaleSettingName),
                              std::string(kHighContrastSettingName)};
  for (std::size_t kind = 0; kind < kUserSettingKindCount; ++kind) {
    lines.emplace(user_setting_name(static_cast<UserSettingKind>(kind)));
  }
  const std::vector<std::string> file = reference_names(text, "Reader settings file");
  EXPECT_EQ(std::set<std::string>(file.begin(), file.end()), lines);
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
