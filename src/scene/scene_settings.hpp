// SceneSettings: the scene state a player owns: timings, colours, the layout boxes and view,
// image groups, object states, display names and custom parameters, each held at the
// configuration, aspect and dialog levels and looked up for the current speaker.
#pragma once

#include <array>
#include <cstddef>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "scene/setting_key.hpp"
#include "scene/setting_value.hpp"
#include "util/string_map.hpp"

namespace quillon {

class SettingsRegistry;

// A box in view units: hor and ver place its centre, width and height size it, corner is the
// rounding radius, line the outline width, text-size and name-size the font sizes of its text
// and of its title or name.
//
//          hor
//     +-----|-----+  -
//     |     |     |  | height
//     |-----+-----|--- ver
//     |           |  |
//     +-----------+  -
//     |<- width ->|
struct LayoutBox {
  float hor = 0;
  float ver = 0;
  float width = 0;
  float height = 0;
  float corner = 0;
  float line = 0;
  float text_size = 0;
  float name_size = 0;
  friend bool operator==(const LayoutBox&, const LayoutBox&) = default;
};

// The View layout: where the view's centre looks (view units) and its zoom factor.
struct ViewLayout {
  float hor = 0;
  float ver = 0;
  float zoom = 1;
  friend bool operator==(const ViewLayout&, const ViewLayout&) = default;
};

// The four colours of a box: "line" is its outline and its text, "fill" its background.
struct ColorSet {
  Color text_line;
  Color text_fill;
  Color name_line;
  Color name_fill;
  friend bool operator==(const ColorSet&, const ColorSet&) = default;
};

// An object's placement as looked up for one speaker.
struct ObjectState {
  std::optional<GroupIndex> image;  // none: the object draws nothing
  float hor = 0;
  float ver = 0;
  float scale = 1;
  std::optional<AnchorIndex> anchor;  // none: anchor (0, 0)
  friend bool operator==(const ObjectState&, const ObjectState&) = default;
};

// How the reader asked for the player's texts and boxes, over what the story says (the scene
// itself, its images and colours, never changes with it):
// - the text scale multiplies every text size of the layout boxes (and the boxes' corners, which
//   inset the text and hold the name tags); above 1 the one-line boxes of lists and menus
//   (List, Menu) grow as high as their text, and the dialog box (Main) grows with its lines
//   where it is drawn;
// - high contrast turns every colour set into opaque black boxes with white text, the selected
//   ones in yellow, with outlines at least kContrastLine wide (kContrastSelectLine selected).
struct ReaderLook {
  float text_scale = 1;
  bool high_contrast = false;
  // The view's height in units: above a text scale of 1 the lists are kept inside it (0: the
  // view is not known, nothing is kept).
  float view_height = 0;
  // The grown toolbar: a dialog box reaching below lift_limit (view units) is lifted by as much,
  // up to lift_most, the height the toolbar has grown by.
  float lift_limit = std::numeric_limits<float>::infinity();
  float lift_most = 0;
  friend bool operator==(const ReaderLook&, const ReaderLook&) = default;
};
inline constexpr float kContrastLine = 0.04f;        // view units
inline constexpr float kContrastSelectLine = 0.09f;  // view units
inline constexpr Color kContrastText = Color::from_rgba(255, 255, 255, 255);
inline constexpr Color kContrastSelect = Color::from_rgba(255, 230, 0, 255);
inline constexpr Color kContrastFill = Color::from_rgba(0, 0, 0, 255);

class SceneSettings {
 public:
  // Defaults only; groups and objects appear as changes reach them.
  SceneSettings();
  // Defaults with one object state per registered object and one group (with its variants and
  // anchors) per registered group, so a drawing pass can walk them all.
  explicit SceneSettings(const SettingsRegistry& registry);

  // Stores the change at the level: globally, or for the key's character if it has one. Group
  // and object lists grow to reach the key's index first.
  void apply(const SettingChange& change, SettingLevel level);
  // Clears the aspect or the dialog level of every setting.
  void clear(SettingLevel level);

  // The reader's look, which the layout boxes and colour sets below follow.
  void set_reader_look(const ReaderLook& look) { look_ = look; }
  const ReaderLook& reader_look() const { return look_; }
  // The outline width of a box drawn in the look: in high contrast at least kContrastLine, a
  // selected box's kContrastSelectLine.
  float outline(float line, ColorState state) const;

  // Lookups for speaker `character` (empty: no speaker), in the order of SettingValue::get.
  float timing(Timing timing, std::string_view character) const;  // seconds
  Color color(ColorSlot slot, std::string_view character) const;
  ColorSet color_set(ColorArea area, ColorState state, std::string_view character) const;
  LayoutBox layout_box(LayoutBoxName box, std::string_view character) const;  // not view
  ViewLayout view(std::string_view character) const;
  // One number of a layout box (view: hor, ver or zoom).
  float layout_field(LayoutBoxName box, LayoutField field, std::string_view character) const;

  // Image groups, by index. A group beyond group_count() has no data (draws nothing).
  std::size_t group_count() const { return groups_.size(); }
  std::size_t variant_count(GroupIndex group) const;
  // One past the highest anchor index the group holds an entry for.
  std::size_t anchor_count(GroupIndex group) const;
  // The variant's image path as written; none when the variant has no image or is unknown.
  std::optional<std::string_view> variant_path(GroupIndex group, VariantIndex variant,
                                               std::string_view character) const;
  // The anchor's position in the group; none when the group holds no entry for that anchor.
  std::optional<Position> anchor_position(GroupIndex group, AnchorIndex anchor,
                                          std::string_view character) const;
  float group_scale(GroupIndex group, std::string_view character) const;  // 1 for unknown

  // Object states, by index in the registry's objects; beyond the end the defaults.
  std::size_t object_count() const { return objects_.size(); }
  ObjectState object_state(ObjectIndex object, std::string_view character) const;

  // The display name set for the character (Character:<c>:name), possibly empty; none when
  // no level holds one.
  std::optional<std::string_view> display_name(std::string_view character) const;
  // The name to show for the speaker: its display name, or the name as written.
  std::string_view shown_name(std::string_view character) const;
  // Characters with a display name at the configuration level, in the order their names were
  // first given.
  std::vector<std::string> characters_with_configured_name() const;

  // Custom parameters of the dialog layout; none when no level gives one for the character.
  std::optional<Color> custom_color(std::string_view name, std::string_view character) const;
  std::optional<float> custom_number(std::string_view name, std::string_view character) const;

 private:
  struct GroupState {
    std::vector<SettingValue<std::optional<std::string>>> variants;
    // Anchors are numbered across all groups, so each group holds only the ones it was given:
    // a dense list per group would grow with every anchor of the story.
    std::map<AnchorIndex, SettingValue<Position>> anchors;
    SettingValue<float> scale{1.0f};
  };
  struct ObjectSettings {
    SettingValue<std::optional<GroupIndex>> image;
    SettingValue<float> hor{0.0f};
    SettingValue<float> ver{0.0f};
    SettingValue<float> scale{1.0f};
    SettingValue<std::optional<AnchorIndex>> anchor;
  };

  static constexpr std::size_t kColorSlotCount = 2 + 4 + 3 * 2 * 4;
  static constexpr std::size_t kLayoutFieldCount = 3 * 8 + 3;
  static std::size_t color_slot_index(ColorSlot slot);
  static std::optional<std::size_t> layout_field_index(LayoutBoxName box, LayoutField field);

  GroupState& group_at(GroupIndex group);
  ObjectSettings& object_at(ObjectIndex object);

  std::array<SettingValue<float>, kTimingCount> timings_;
  std::array<SettingValue<Color>, kColorSlotCount> colors_;
  std::array<SettingValue<float>, kLayoutFieldCount> layout_;
  ReaderLook look_;
  std::vector<GroupState> groups_;
  std::vector<ObjectSettings> objects_;
  SettingValue<std::optional<std::string>> display_names_;
  std::vector<std::string> named_in_order_;  // characters, as configuration names reach them
  StringMap<SettingValue<std::optional<Color>>> custom_colors_;
  StringMap<SettingValue<std::optional<float>>> custom_numbers_;
};

}  // namespace quillon
