/*
 * Holds the settings a scene is drawn with and answers what applies to a given character. A change
 * enters through apply, which picks the setting from the type of its key and stores the value at a
 * level, for one character if the key names one. The getters find the same setting again and ask
 * it for the character's value; color_set, outline and layout_field then adjust the result to the
 * look. Timings, colours and layout sit in flat arrays, so the constructor, the writes and the
 * reads must agree on the same index functions.
 */
#include "scene/scene_settings.hpp"

#include <algorithm>
#include <cassert>
#include <type_traits>
#include <utility>

#include "scene/settings_registry.hpp"

namespace quillon {

namespace {

// --- defaults ----------------------------------------------------------------

constexpr std::array<float, kTimingCount> kDefaultTimings{2.0f, 0.05f, 0.5f, 0.5f, 0.0f};

// Rows follow the numeric order of LayoutBoxName and columns that of LayoutField, because the
// constructor stores [box][field] at box * 8 + field, where layout_field_index looks for it.
// Reordering either enumeration means reordering this table.
constexpr std::array<std::array<float, 8>, 3> kDefaultBoxes{{
    {0.0f, 3.0f, 12.0f, 2.0f, 0.25f, 0.015625f, 0.33333334f, 0.16666667f},  // Main
    {0.0f, -4.0f, 8.0f, 0.5f, 0.25f, 0.015625f, 0.25f, 0.16666667f},        // List
    {0.0f, 0.0f, 8.0f, 0.35f, 0.1f, 0.015625f, 0.2f, 0.3f},                 // Menu
}};
// In the order hor, ver, zoom, to match indices 24 to 26 in layout_field_index.
constexpr std::array<float, 3> kDefaultView{0.0f, 0.0f, 1.0f};

// Per colour set: text-line, text-fill, name-line, name-fill.
using ColorQuad = std::array<std::uint32_t, 4>;
constexpr ColorQuad kDialogColors{0xffffffff, 0xff000000, 0xffffffff, 0xff000000};
constexpr ColorQuad kChoiceSelectColors{0xffffffff, 0xff404040, 0xffffffff, 0xff000000};
constexpr ColorQuad kMenuDefaultColors{0xffb4b4b4, 0xf01e1e1e, 0xffffffff, 0xf01e1e1e};
constexpr ColorQuad kMenuSelectColors{0xffffffff, 0xb4785050, 0xffffffff, 0xf01e1e1e};
constexpr std::uint32_t kDefaultBackground = 0xff000000;
// All zero means zero alpha, so by default draw_scene skips painting the foreground altogether.
constexpr std::uint32_t kDefaultForeground = 0x00000000;

// --- changes -----------------------------------------------------------------

// The change's value as the alternative V; none for a change that removes.
template <typename V>
std::optional<V> payload(const SettingChange& change) {
  if (!change.value) return std::nullopt;
  const V* value = std::get_if<V>(&*change.value);
  assert(value && "value kind does not match its key");
  // With asserts off, a value of the wrong kind counts as none, and store then treats the change
  // as a removal.
  if (!value) return std::nullopt;
  return *value;
}

// Stores a change into a setting that holds T, from a change value of alternative V.
template <typename V, typename T>
void store(SettingValue<T>& setting, const SettingChange& change, SettingLevel level) {
  std::optional<V> value = payload<V>(change);
  std::optional<T> stored;
  // Built in place because T may itself be an optional. Converting an empty optional straight to
  // optional<T> could then give a present value that holds none, and a removal would be stored as
  // a setting.
  if (value) stored.emplace(std::move(*value));
  setting.set(level, change.key.character, std::move(stored));
}

template <typename Index>
std::size_t at(Index index) {
  return static_cast<std::size_t>(std::to_underlying(index));
}

}  // namespace

// Lays the colours out without gaps: background 0, foreground 1, dialog 2 to 5, choice 6 to 13,
// revert 14 to 21, menu 22 to 29. Each set takes four parts, and areas with a state take one set
// per state, so state 1, part 2 of revert is 14 + 4 + 2 = 20. The dialog ignores its state. A new
// part or state would make neighbouring areas overlap.
std::size_t SceneSettings::color_slot_index(ColorSlot slot) {
  const auto part = static_cast<std::size_t>(slot.part);
  const auto state = static_cast<std::size_t>(slot.state);
  switch (slot.area) {
    case ColorArea::background:
      return 0;
    case ColorArea::foreground:
      return 1;
    case ColorArea::dialog:
      return 2 + part;
    case ColorArea::choice:
      return 6 + state * 4 + part;
    case ColorArea::revert:
      return 14 + state * 4 + part;
    case ColorArea::menu:
      return 22 + state * 4 + part;
  }
  // Reached only by a value outside the enumeration; slot 0 keeps the index within the array.
  return 0;
}

// The three boxes take eight slots each, so field 3 of box 1 is 8 + 3 = 11, and the view follows
// with its three. Zoom belongs to the view alone; a pair that does not exist gives none, and
// callers must check for it before indexing.
std::optional<std::size_t> SceneSettings::layout_field_index(LayoutBoxName box, LayoutField field) {
  if (box == LayoutBoxName::view) {
    switch (field) {
      case LayoutField::hor:
        return 24;
      case LayoutField::ver:
        return 25;
      case LayoutField::zoom:
        return 26;
      default:
        return std::nullopt;
    }
  }
  if (field == LayoutField::zoom) return std::nullopt;
  return static_cast<std::size_t>(box) * 8 + static_cast<std::size_t>(field);
}

SceneSettings::SceneSettings() {
  for (std::size_t i = 0; i < kTimingCount; ++i)
    timings_[i] = SettingValue<float>(kDefaultTimings[i]);
  for (std::size_t box = 0; box < 3; ++box) {
    for (std::size_t field = 0; field < 8; ++field) {
      layout_[box * 8 + field] = SettingValue<float>(kDefaultBoxes[box][field]);
    }
  }
  for (std::size_t i = 0; i < 3; ++i) layout_[24 + i] = SettingValue<float>(kDefaultView[i]);

  const auto set_quad = [&](ColorArea area, ColorState state, const ColorQuad& quad) {
    for (std::size_t part = 0; part < 4; ++part) {
      const ColorSlot slot{area, state, static_cast<ColorPart>(part)};
      colors_[color_slot_index(slot)] = SettingValue<Color>(Color{quad[part]});
    }
  };
  colors_[0] = SettingValue<Color>(Color{kDefaultBackground});
  colors_[1] = SettingValue<Color>(Color{kDefaultForeground});
  set_quad(ColorArea::dialog, ColorState::normal, kDialogColors);
  // Choice and revert start out with the same colours, and unselected they look like the dialog.
  for (const ColorArea area : {ColorArea::choice, ColorArea::revert}) {
    set_quad(area, ColorState::normal, kDialogColors);
    set_quad(area, ColorState::select, kChoiceSelectColors);
  }
  set_quad(ColorArea::menu, ColorState::normal, kMenuDefaultColors);
  set_quad(ColorArea::menu, ColorState::select, kMenuSelectColors);
}

// Sizes objects, groups and variants from the registry up front, so the counts are right even for
// a variant that no change has given a path. The defaults come from the delegated constructor.
SceneSettings::SceneSettings(const SettingsRegistry& registry) : SceneSettings() {
  objects_.resize(registry.objects().size());
  groups_.resize(registry.group_count());
  for (std::size_t g = 0; g < groups_.size(); ++g) {
    groups_[g].variants.resize(registry.variant_count(static_cast<GroupIndex>(g)));
  }
}

// Grows the list when a change names a group beyond its end, so apply also works on settings built
// without a registry. Growing may move the groups, so use the reference before the next call.
// object_at follows the same rule.
SceneSettings::GroupState& SceneSettings::group_at(GroupIndex group) {
  if (at(group) >= groups_.size()) groups_.resize(at(group) + 1);
  return groups_[at(group)];
}

SceneSettings::ObjectSettings& SceneSettings::object_at(ObjectIndex object) {
  if (at(object) >= objects_.size()) objects_.resize(at(object) + 1);
  return objects_[at(object)];
}

// The type of the key decides both which setting is changed and which kind of value the change
// must carry. A change without a value takes the same path and removes what the level held for
// that character.
void SceneSettings::apply(const SettingChange& change, SettingLevel level) {
  const auto visitor = [&](const auto& target) {
    using K = std::decay_t<decltype(target)>;
    if constexpr (std::is_same_v<K, ColorKey>) {
      store<Color>(colors_[color_slot_index(target.slot)], change, level);
    } else if constexpr (std::is_same_v<K, TimingKey>) {
      store<float>(timings_[static_cast<std::size_t>(target.timing)], change, level);
    } else if constexpr (std::is_same_v<K, ImageKey>) {
      auto& variants = group_at(target.group).variants;
      if (at(target.variant) >= variants.size()) variants.resize(at(target.variant) + 1);
      store<std::string>(variants[at(target.variant)], change, level);
    } else if constexpr (std::is_same_v<K, AnchorKey>) {
      // Indexing creates the anchor if it is new, even when the change is a removal, and
      // anchor_count counts it from then on.
      store<Position>(group_at(target.group).anchors[target.anchor], change, level);
    } else if constexpr (std::is_same_v<K, GroupScaleKey>) {
      store<float>(group_at(target.group).scale, change, level);
    } else if constexpr (std::is_same_v<K, ObjectImageKey>) {
      store<std::optional<GroupIndex>>(object_at(target.object).image, change, level);
    } else if constexpr (std::is_same_v<K, ObjectLayoutKey>) {
      ObjectSettings& object = object_at(target.object);
      // Picked by the numeric value of the field, so this order must match the enumeration's.
      SettingValue<float>* fields[] = {&object.hor, &object.ver, &object.scale};
      store<float>(*fields[static_cast<std::size_t>(target.field)], change, level);
    } else if constexpr (std::is_same_v<K, ObjectAnchorKey>) {
      store<std::optional<AnchorIndex>>(object_at(target.object).anchor, change, level);
    } else if constexpr (std::is_same_v<K, LayoutKey>) {
      const auto index = layout_field_index(target.box, target.field);
      assert(index && "layout key outside its box");
      // The assert is gone in release builds, so a key outside its box is dropped here instead of
      // indexing with an empty optional.
      if (index) store<float>(layout_[*index], change, level);
    } else if constexpr (std::is_same_v<K, CustomColorKey>) {
      // Leaves an existing entry and its other levels alone; only a new name gets a fresh setting.
      auto [entry, added] = custom_colors_.try_emplace(target.name);
      store<Color>(entry->second, change, level);
    } else if constexpr (std::is_same_v<K, CustomNumberKey>) {
      auto [entry, added] = custom_numbers_.try_emplace(target.name);
      store<float>(entry->second, change, level);
    } else {
      // A key type added to the variant without a branch of its own fails to compile here.
      static_assert(std::is_same_v<K, DisplayNameKey>);
      store<std::string>(display_names_, change, level);
      // Remembers each character in the order it was first named in the configuration. One whose
      // name is removed and given again keeps its first place, and characters_with_configured_name
      // filters out those left without a name.
      if (level == SettingLevel::configuration && change.key.character &&
          std::find(named_in_order_.begin(), named_in_order_.end(), *change.key.character) ==
              named_in_order_.end()) {
        named_in_order_.push_back(*change.key.character);
      }
    }
  };
  std::visit(visitor, change.key.target);
}

// Empties one level everywhere but keeps the lists, anchors and custom names themselves, so counts
// and indices stay as they were. The configuration level is not meant to be cleared, and
// named_in_order_, which follows it, is left untouched.
void SceneSettings::clear(SettingLevel level) {
  assert(level != SettingLevel::configuration);
  for (auto& value : timings_) value.clear(level);
  for (auto& value : colors_) value.clear(level);
  for (auto& value : layout_) value.clear(level);
  for (GroupState& group : groups_) {
    for (auto& value : group.variants) value.clear(level);
    for (auto& [anchor, value] : group.anchors) value.clear(level);
    group.scale.clear(level);
  }
  for (ObjectSettings& object : objects_) {
    object.image.clear(level);
    object.hor.clear(level);
    object.ver.clear(level);
    object.scale.clear(level);
    object.anchor.clear(level);
  }
  display_names_.clear(level);
  for (auto& [name, value] : custom_colors_) value.clear(level);
  for (auto& [name, value] : custom_numbers_) value.clear(level);
}

float SceneSettings::timing(Timing timing, std::string_view character) const {
  return timings_[static_cast<std::size_t>(timing)].get(character);
}

// Does not consult the look: high contrast replaces the sets from color_set, while a colour asked
// for singly, such as the scene's background, stays as set.
Color SceneSettings::color(ColorSlot slot, std::string_view character) const {
  return colors_[color_slot_index(slot)].get(character);
}

ColorSet SceneSettings::color_set(ColorArea area, ColorState state,
                                  std::string_view character) const {
  // High contrast overrides the settings of every area and character; only the selected state
  // still makes a difference.
  if (look_.high_contrast) {
    const Color text = state == ColorState::select ? kContrastSelect : kContrastText;
    return ColorSet{text, kContrastFill, text, kContrastFill};
  }
  const auto part = [&](ColorPart p) { return color(ColorSlot{area, state, p}, character); };
  return ColorSet{part(ColorPart::text_line), part(ColorPart::text_fill),
                  part(ColorPart::name_line), part(ColorPart::name_fill)};
}

float SceneSettings::outline(float line, ColorState state) const {
  if (!look_.high_contrast) return line;
  // Only ever thickens: a line already wider than the contrast minimum is kept.
  return std::max(line, state == ColorState::select ? kContrastSelectLine : kContrastLine);
}

// Reads the stored value and fits it to the look, leaving the view's fields as they are. At a text
// scale of 1.5 a text size of 0.4 becomes 0.6 and a corner of 0.2 becomes 0.3; at 0.5 the text
// shrinks to 0.2 while the corner stays 0.2. Positions and widths do not follow the text scale.
float SceneSettings::layout_field(LayoutBoxName box, LayoutField field,
                                  std::string_view character) const {
  const auto index = layout_field_index(box, field);
  assert(index && "layout field outside its box");
  const float value = index ? layout_[*index].get(character) : 0.0f;
  if (box == LayoutBoxName::view) return value;
  const float scale = look_.text_scale;
  // Boxes only grow: smaller text keeps its box, and its inset.
  const float grown = std::max(scale, 1.0f);
  switch (field) {
    case LayoutField::text_size:
    case LayoutField::name_size:
      return value * scale;
    case LayoutField::corner:
      return value * grown;
    case LayoutField::height:
      // The dialog box holds lines of any number: it grows with them where it is drawn.
      return box == LayoutBoxName::main ? value : value * grown;
    case LayoutField::line:
      return look_.high_contrast ? std::max(value, kContrastLine) : value;
    default:
      return value;
  }
}

LayoutBox SceneSettings::layout_box(LayoutBoxName box, std::string_view character) const {
  assert(box != LayoutBoxName::view);
  const auto field = [&](LayoutField f) { return layout_field(box, f, character); };
  return LayoutBox{field(LayoutField::hor),       field(LayoutField::ver),
                   field(LayoutField::width),     field(LayoutField::height),
                   field(LayoutField::corner),    field(LayoutField::line),
                   field(LayoutField::text_size), field(LayoutField::name_size)};
}

ViewLayout SceneSettings::view(std::string_view character) const {
  const auto field = [&](LayoutField f) { return layout_field(LayoutBoxName::view, f, character); };
  return ViewLayout{field(LayoutField::hor), field(LayoutField::ver), field(LayoutField::zoom)};
}

std::size_t SceneSettings::variant_count(GroupIndex group) const {
  return at(group) < groups_.size() ? groups_[at(group)].variants.size() : 0;
}

// One past the highest anchor index in use, not the number of anchors stored: with anchors 0 and 3
// it is 4. Indices in between may have no position, which anchor_position answers with none.
std::size_t SceneSettings::anchor_count(GroupIndex group) const {
  if (at(group) >= groups_.size() || groups_[at(group)].anchors.empty()) return 0;
  return at(groups_[at(group)].anchors.rbegin()->first) + 1;
}

std::optional<std::string_view> SceneSettings::variant_path(GroupIndex group, VariantIndex variant,
                                                            std::string_view character) const {
  // variant_count is 0 for an unknown group, so this one check covers both indices.
  if (at(variant) >= variant_count(group)) return std::nullopt;
  const auto& path = groups_[at(group)].variants[at(variant)].get(character);
  if (!path) return std::nullopt;
  // The view does not own its text; copy it, as scene_image_paths does, if it must outlast the
  // next change to the settings.
  return std::string_view(*path);
}

std::optional<Position> SceneSettings::anchor_position(GroupIndex group, AnchorIndex anchor,
                                                       std::string_view character) const {
  if (at(group) >= groups_.size()) return std::nullopt;
  const auto& anchors = groups_[at(group)].anchors;
  const auto found = anchors.find(anchor);
  if (found == anchors.end()) return std::nullopt;
  return found->second.get(character);
}

float SceneSettings::group_scale(GroupIndex group, std::string_view character) const {
  // An unknown group gets 1, which leaves the object's own scale unchanged when draw_scene
  // multiplies the two.
  return at(group) < groups_.size() ? groups_[at(group)].scale.get(character) : 1.0f;
}

ObjectState SceneSettings::object_state(ObjectIndex object, std::string_view character) const {
  if (at(object) >= objects_.size()) return ObjectState{};
  const ObjectSettings& settings = objects_[at(object)];
  return ObjectState{settings.image.get(character), settings.hor.get(character),
                     settings.ver.get(character), settings.scale.get(character),
                     settings.anchor.get(character)};
}

std::optional<std::string_view> SceneSettings::display_name(std::string_view character) const {
  const auto& name = display_names_.get(character);
  if (!name) return std::nullopt;
  return std::string_view(*name);
}

std::string_view SceneSettings::shown_name(std::string_view character) const {
  // Without a display name the result is the caller's own `character` text, so that must live as
  // long as the result is used.
  return display_name(character).value_or(character);
}

std::vector<std::string> SceneSettings::characters_with_configured_name() const {
  const auto& configured = display_names_.configuration_by_character();
  std::vector<std::string> names;
  for (const std::string& character : named_in_order_) {
    const auto found = configured.find(character);
    // A character can be listed and yet have no name, since a removal at the configuration level
    // is noted in named_in_order_ too.
    if (found != configured.end() && found->second) names.push_back(character);
  }
  return names;
}

std::optional<Color> SceneSettings::custom_color(std::string_view name,
                                                 std::string_view character) const {
  // A name no change has mentioned gives none, so the caller can tell an unknown colour from one
  // that is set. custom_number works the same way.
  const auto found = custom_colors_.find(name);
  if (found == custom_colors_.end()) return std::nullopt;
  return found->second.get(character);
}

std::optional<float> SceneSettings::custom_number(std::string_view name,
                                                  std::string_view character) const {
  const auto found = custom_numbers_.find(name);
  if (found == custom_numbers_.end()) return std::nullopt;
  return found->second.get(character);
}

}  // namespace quillon
