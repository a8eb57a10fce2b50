// Resolved scene setting names: which value a setting name addresses (SettingKey), the typed
// value a change carries (SettingData), and a change with an optional value (SettingChange).
#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "scene/color.hpp"

namespace quillon {

// Typed indices into the registry's lists, in order of first mention (objects in declaration
// order).
enum class ObjectIndex : std::uint32_t {};
enum class GroupIndex : std::uint32_t {};
enum class VariantIndex : std::uint32_t {};  // within one image group
enum class AnchorIndex : std::uint32_t {};   // global to all groups

// The three levels a setting is held at; a lookup prefers dialog over aspect over configuration.
enum class SettingLevel : std::uint8_t { configuration, aspect, dialog };

enum class Timing : std::uint8_t { auto_next, letter, line, select, view };
inline constexpr std::size_t kTimingCount = 5;

// Colour slots: background and foreground stand alone (state and part unused, left at their
// first values); dialog has the four parts; choice, revert and menu have two states of four.
enum class ColorArea : std::uint8_t { background, foreground, dialog, choice, revert, menu };
enum class ColorState : std::uint8_t { normal, select };  // "default" and "select" in names
enum class ColorPart : std::uint8_t { text_line, text_fill, name_line, name_fill };
struct ColorSlot {
  ColorArea area = ColorArea::background;
  ColorState state = ColorState::normal;
  ColorPart part = ColorPart::text_line;
  friend constexpr auto operator<=>(const ColorSlot&, const ColorSlot&) = default;
};

// Main, List and Menu have the eight box fields hor..name-size; View has hor, ver and zoom.
enum class LayoutBoxName : std::uint8_t { main, list, menu, view };
enum class LayoutField : std::uint8_t {
  hor,
  ver,
  width,
  height,
  corner,
  line,
  text_size,
  name_size,
  zoom
};

enum class ObjectLayoutField : std::uint8_t { hor, ver, scale };

// One alternative per kind of setting.
struct ColorKey {  // Color:<slot>
  ColorSlot slot;
  friend auto operator<=>(const ColorKey&, const ColorKey&) = default;
};
struct TimingKey {  // Timing:<timing>
  Timing timing;
  friend auto operator<=>(const TimingKey&, const TimingKey&) = default;
};
struct ImageKey {  // Image:<group>:<variant>
  GroupIndex group;
  VariantIndex variant;
  friend auto operator<=>(const ImageKey&, const ImageKey&) = default;
};
struct AnchorKey {  // Anchor:<group>:<anchor>
  GroupIndex group;
  AnchorIndex anchor;
  friend auto operator<=>(const AnchorKey&, const AnchorKey&) = default;
};
struct GroupScaleKey {  // Transform:<group>:scale
  GroupIndex group;
  friend auto operator<=>(const GroupScaleKey&, const GroupScaleKey&) = default;
};
struct ObjectImageKey {  // Object:<object>:image
  ObjectIndex object;
  friend auto operator<=>(const ObjectImageKey&, const ObjectImageKey&) = default;
};
struct ObjectLayoutKey {  // Object:<object>:hor|ver|scale
  ObjectIndex object;
  ObjectLayoutField field;
  friend auto operator<=>(const ObjectLayoutKey&, const ObjectLayoutKey&) = default;
};
struct ObjectAnchorKey {  // Object:<object>:anchor
  ObjectIndex object;
  friend auto operator<=>(const ObjectAnchorKey&, const ObjectAnchorKey&) = default;
};
struct LayoutKey {  // Layout:<box>:<field>
  LayoutBoxName box;
  LayoutField field;
  friend auto operator<=>(const LayoutKey&, const LayoutKey&) = default;
};
struct CustomColorKey {  // Parameter:Color:<name>
  std::string name;
  friend auto operator<=>(const CustomColorKey&, const CustomColorKey&) = default;
};
struct CustomNumberKey {  // Parameter:Number:<name>
  std::string name;
  friend auto operator<=>(const CustomNumberKey&, const CustomNumberKey&) = default;
};
struct DisplayNameKey {  // Character:<character>:name (the character is the key's)
  friend auto operator<=>(const DisplayNameKey&, const DisplayNameKey&) = default;
};

using SettingTarget = std::variant<ColorKey, TimingKey, ImageKey, AnchorKey, GroupScaleKey,
                                   ObjectImageKey, ObjectLayoutKey, ObjectAnchorKey, LayoutKey,
                                   CustomColorKey, CustomNumberKey, DisplayNameKey>;

// A resolved setting name. `character` is set by the Character:<c>:... form and selects the
// per-character value of a level instead of its global one.
struct SettingKey {
  SettingTarget target;
  std::optional<std::string> character;
  friend auto operator<=>(const SettingKey&, const SettingKey&) = default;
  friend bool operator==(const SettingKey&, const SettingKey&) = default;
};

// A position pair (anchor positions), in halves of the view's width and height.
struct Position {
  float x = 0;
  float y = 0;
  friend bool operator==(const Position&, const Position&) = default;
};

// The value of a change, by kind: float for timings, scales, object and box layout and custom
// numbers; Color for colour slots and custom colours; Position for anchor positions; optional
// group for an object's image and optional anchor for its anchor (empty: none); text for image
// paths and display names.
using SettingData = std::variant<float, Color, Position, std::optional<GroupIndex>,
                                 std::optional<AnchorIndex>, std::string>;

// A change of one setting. Without a value it removes the key's global or per-character value
// at the level it is applied to (the configuration level's global value is never removed).
struct SettingChange {
  SettingKey key;
  std::optional<SettingData> value;
  friend bool operator==(const SettingChange&, const SettingChange&) = default;
};

// The change that removes the key's value: the "!" form of dialog parameter lines.
SettingChange unset(SettingKey key);

}  // namespace quillon

template <>
struct std::hash<quillon::SettingKey> {
  std::size_t operator()(const quillon::SettingKey& key) const noexcept;
};
