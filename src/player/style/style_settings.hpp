// Style settings: the seven colours of the player's own interface (menu overlay, toolbar and
// title text), read once at start-up from the Style: keys of the configuration.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "config/config_map.hpp"
#include "util/diagnostics.hpp"
#include "util/geometry.hpp"

namespace quillon {

// Hexadecimal digits only, no prefix and no names: g, gg (grey), rgb, rgba (each digit
// repeated), rrggbb, rrggbbaa; alpha 255 where not given. Anything else is nullopt.
std::optional<Color> parse_style_color(std::string_view text);

enum class StyleColor : std::uint8_t {
  overlay,  // filled over the whole scene while a menu is open
  toolbar_background,
  toolbar_text,         // toolbar symbols
  toolbar_hover,        // the button under the pointer
  toolbar_active,       // a button that is switched on
  toolbar_active_text,  // the symbol of a switched-on button
  title_text,           // the title above the title menu
};
inline constexpr std::size_t kStyleColorCount = 7;

// The name used after "Style:" in the configuration, such as "toolbar-hover".
std::string_view style_color_name(StyleColor color);

class StyleSettings {
 public:
  // The defaults of every colour.
  StyleSettings();

  Color get(StyleColor color) const { return colors_[static_cast<std::size_t>(color)]; }
  void set(StyleColor color, Color value) { colors_[static_cast<std::size_t>(color)] = value; }

  friend bool operator==(const StyleSettings&, const StyleSettings&) = default;

 private:
  std::array<Color, kStyleColorCount> colors_;
};

// The colours high contrast draws with, whatever the story's are: an opaque black toolbar with
// white symbols, a switched-on button in yellow, a nearly opaque black overlay, a white title.
StyleSettings high_contrast_style();

// Takes every "Style:" key out of the configuration, in map order. The value is parsed before
// the name is looked at: an invalid colour reports "Invalid style color for {}: {}", a valid
// colour for a name that is no style colour "Unknown style setting: {} (menu colors moved to
// Color:menu-*)"; either way the key is dropped.
StyleSettings read_style_settings(ConfigMap& config, Diagnostics& diagnostics);

}  // namespace quillon
