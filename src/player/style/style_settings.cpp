/*
 * Turns the configuration's style keys into a StyleSettings. One table ties each colour to its
 * configuration name and its default: the constructor fills the defaults from it, and
 * read_style_settings looks names up in it to override single colours. A rejected key leaves the
 * colour as it was.
 */
#include "player/style/style_settings.hpp"

#include <algorithm>
#include <utility>

#include "scene/color.hpp"
#include "util/enum_table.hpp"

namespace quillon {
namespace {

struct StyleEntry {
  StyleColor color;
  std::string_view name;
  Color fallback;
};

constexpr std::array<StyleEntry, kStyleColorCount> kStyleTable{{
    {StyleColor::overlay, "overlay", Color::from_rgba(0, 0, 0, 160)},
    {StyleColor::toolbar_background, "toolbar-background", Color::from_rgba(10, 10, 10, 140)},
    {StyleColor::toolbar_text, "toolbar-text", Color::from_rgba(180, 180, 180, 255)},
    {StyleColor::toolbar_hover, "toolbar-hover", Color::from_rgba(60, 60, 60, 120)},
    {StyleColor::toolbar_active, "toolbar-active", Color::from_rgba(40, 60, 100, 160)},
    {StyleColor::toolbar_active_text, "toolbar-active-text", Color::from_rgba(100, 180, 255, 255)},
    {StyleColor::title_text, "title-text", Color::from_rgba(255, 255, 255, 255)},
}};

// The lookup casts the enum straight to an index, so a row out of order would silently give
// another colour's name.
static_assert(in_enum_order(kStyleTable, &StyleEntry::color),
              "style_color_name indexes the table by StyleColor");

constexpr std::string_view kPrefix = "Style:";

bool is_hex_digit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

}  // namespace

// all_of is true for an empty range, so empty text needs its own check. "red" fails on its r and
// "#fff" on its #; the length of a digit string is left for parse_color to judge.
std::optional<Color> parse_style_color(std::string_view text) {
  // The scene's colour syntax has the same digit forms; it also takes colour names, which
  // style colours do not, so only pure digit strings are handed over.
  if (text.empty() || !std::all_of(text.begin(), text.end(), is_hex_digit)) return std::nullopt;
  return parse_color(text);
}

std::string_view style_color_name(StyleColor color) {
  return kStyleTable[static_cast<std::size_t>(color)].name;
}

// colors_ has no initialiser of its own; the table's one row per colour is what gives every
// element a value.
StyleSettings::StyleSettings() {
  for (const StyleEntry& entry : kStyleTable) set(entry.color, entry.fallback);
}

StyleSettings read_style_settings(ConfigMap& config, Diagnostics& diagnostics) {
  StyleSettings style;
  for (const std::string& key : config.keys_with_prefix(kPrefix)) {
    const std::string value = config.take(key).value_or("");
    // "Style:toolbar-hover" loses its six prefix characters and leaves "toolbar-hover". The view
    // points into key, so it must not outlive it.
    const std::string_view name = std::string_view(key).substr(kPrefix.size());
    const auto color = parse_style_color(value);
    if (!color) {
      diagnostics.report("Invalid style color for {}: {}", name, value);
      continue;
    }
    const auto entry = std::find_if(kStyleTable.begin(), kStyleTable.end(),
                                    [&](const StyleEntry& e) { return e.name == name; });
    if (entry == kStyleTable.end()) {
      diagnostics.report("Unknown style setting: {} (menu colors moved to Color:menu-*)", name);
      continue;
    }
    style.set(entry->color, *color);
  }
  return style;
}

// Every colour is set here, so no default from the constructor shows through. A colour added to
// StyleColor needs a line here too, or it keeps its normal default.
StyleSettings high_contrast_style() {
  StyleSettings style;
  style.set(StyleColor::overlay, Color::from_rgba(0, 0, 0, 230));
  style.set(StyleColor::toolbar_background, Color::from_rgba(0, 0, 0, 255));
  style.set(StyleColor::toolbar_text, Color::from_rgba(255, 255, 255, 255));
  style.set(StyleColor::toolbar_hover, Color::from_rgba(80, 80, 80, 255));
  style.set(StyleColor::toolbar_active, Color::from_rgba(255, 230, 0, 255));
  style.set(StyleColor::toolbar_active_text, Color::from_rgba(0, 0, 0, 255));
  style.set(StyleColor::title_text, Color::from_rgba(255, 255, 255, 255));
  return style;
}

}  // namespace quillon
