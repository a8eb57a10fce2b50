// Setting names: a category before the first ':' and a rest that each category splits further.
// Every accepted word lives in a table here.
#include <fmt/core.h>

#include <array>
#include <string>
#include <utility>

#include "scene/setting_parse.hpp"

namespace quillon {

namespace {

// Scans the table in order and compares whole words with case, so "main" does not match "Main".
// The tables are a few entries long, and the value is returned as a copy.
template <typename T, std::size_t N>
std::optional<T> lookup(const std::array<std::pair<std::string_view, T>, N>& table,
                        std::string_view name) {
  for (const auto& [word, value] : table) {
    if (word == name) return value;
  }
  return std::nullopt;
}

constexpr std::array<std::pair<std::string_view, Timing>, 5> kTimings{{
    {"auto-next", Timing::auto_next},
    {"letter", Timing::letter},
    {"line", Timing::line},
    {"select", Timing::select},
    {"view", Timing::view},
}};

// Only these areas carry a state in their names. The background, foreground and dialog are matched
// directly in resolve_color_slot, so adding them here would give them state names as well.
constexpr std::array<std::pair<std::string_view, ColorArea>, 3> kStatefulAreas{{
    {"choice", ColorArea::choice},
    {"revert", ColorArea::revert},
    {"menu", ColorArea::menu},
}};
// The word written for ColorState::normal is "default"; "normal" is not accepted.
constexpr std::array<std::pair<std::string_view, ColorState>, 2> kColorStates{{
    {"default", ColorState::normal},
    {"select", ColorState::select},
}};
constexpr std::array<std::pair<std::string_view, ColorPart>, 4> kColorParts{{
    {"text-line", ColorPart::text_line},
    {"text-fill", ColorPart::text_fill},
    {"name-line", ColorPart::name_line},
    {"name-fill", ColorPart::name_fill},
}};

constexpr std::array<std::pair<std::string_view, LayoutBoxName>, 4> kLayoutBoxes{{
    {"Main", LayoutBoxName::main},
    {"List", LayoutBoxName::list},
    {"Menu", LayoutBoxName::menu},
    {"View", LayoutBoxName::view},
}};
constexpr std::array<std::pair<std::string_view, LayoutField>, 8> kBoxFields{{
    {"hor", LayoutField::hor},
    {"ver", LayoutField::ver},
    {"width", LayoutField::width},
    {"height", LayoutField::height},
    {"corner", LayoutField::corner},
    {"line", LayoutField::line},
    {"text-size", LayoutField::text_size},
    {"name-size", LayoutField::name_size},
}};
// View shares only hor and ver with the other boxes, and zoom exists nowhere else, hence a table
// of its own.
constexpr std::array<std::pair<std::string_view, LayoutField>, 3> kViewFields{{
    {"hor", LayoutField::hor},
    {"ver", LayoutField::ver},
    {"zoom", LayoutField::zoom},
}};

// An intermediate step for resolve_object: the five words lead to three different key types, so
// the table cannot hold the final keys' fields directly.
enum class ObjectProperty { image, hor, ver, scale, anchor };
constexpr std::array<std::pair<std::string_view, ObjectProperty>, 5> kObjectProperties{{
    {"image", ObjectProperty::image},
    {"hor", ObjectProperty::hor},
    {"ver", ObjectProperty::ver},
    {"scale", ObjectProperty::scale},
    {"anchor", ObjectProperty::anchor},
}};

// Both halves are views into the text that was split and are valid only as long as that text is.
struct Split {
  std::string_view head;
  std::string_view tail;
};

// Cuts at the first colon and drops it: "a:b:c" gives "a" and "b:c". Either half may be empty, and
// only a text without a colon gives nullopt.
std::optional<Split> split_first(std::string_view text) {
  const std::size_t colon = text.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  return Split{text.substr(0, colon), text.substr(colon + 1)};
}

// Cuts at the last colon instead: "a:b:c" gives "a:b" and "c".
std::optional<Split> split_last(std::string_view text) {
  const std::size_t colon = text.rfind(':');
  if (colon == std::string_view::npos) return std::nullopt;
  return Split{text.substr(0, colon), text.substr(colon + 1)};
}

// Reads area, state and part from left to right. For "choice-select-text-fill" the first dash
// leaves "select-text-fill", the second gives the state "select", and "text-fill" is looked up
// whole because the part words contain a dash themselves.
std::optional<ColorSlot> resolve_color_slot(std::string_view slot) {
  if (slot == "background") return ColorSlot{ColorArea::background};
  if (slot == "foreground") return ColorSlot{ColorArea::foreground};
  const std::size_t dash = slot.find('-');
  if (dash == std::string_view::npos) return std::nullopt;
  const std::string_view area = slot.substr(0, dash);
  const std::string_view rest = slot.substr(dash + 1);
  // Dialog names have no state, as in "dialog-text-line", so the slot is always given the normal
  // one.
  if (area == "dialog") {
    const auto part = lookup(kColorParts, rest);
    if (!part) return std::nullopt;
    return ColorSlot{ColorArea::dialog, ColorState::normal, *part};
  }
  const auto stateful = lookup(kStatefulAreas, area);
  const std::size_t second_dash = rest.find('-');
  if (!stateful || second_dash == std::string_view::npos) return std::nullopt;
  const auto state = lookup(kColorStates, rest.substr(0, second_dash));
  const auto part = lookup(kColorParts, rest.substr(second_dash + 1));
  if (!state || !part) return std::nullopt;
  return ColorSlot{*stateful, *state, *part};
}

// The object must already be in the registry; unlike groups and parameters, it is never added from
// a setting's name. The name ends at the first colon, so "a:b:hor" looks for the object "a" and
// fails on the property "b:hor".
std::optional<SettingTarget> resolve_object(std::string_view rest,
                                            const SettingsRegistry& registry) {
  const auto split = split_first(rest);
  if (!split) return std::nullopt;
  const auto object = registry.find_object(split->head);
  const auto property = lookup(kObjectProperties, split->tail);
  if (!object || !property) return std::nullopt;
  switch (*property) {
    case ObjectProperty::image:
      return ObjectImageKey{*object};
    case ObjectProperty::hor:
      return ObjectLayoutKey{*object, ObjectLayoutField::hor};
    case ObjectProperty::ver:
      return ObjectLayoutKey{*object, ObjectLayoutField::ver};
    case ObjectProperty::scale:
      return ObjectLayoutKey{*object, ObjectLayoutField::scale};
    case ObjectProperty::anchor:
      return ObjectAnchorKey{*object};
  }
  // Each enumerator returns inside the switch, so this only gives the function a result on every
  // path.
  return std::nullopt;
}

std::optional<SettingTarget> resolve_layout(std::string_view rest) {
  const auto split = split_first(rest);
  if (!split) return std::nullopt;
  const auto box = lookup(kLayoutBoxes, split->head);
  if (!box) return std::nullopt;
  // The box chooses the table, so "View:zoom" and "Main:width" resolve while "Main:zoom" and
  // "View:width" do not.
  const auto field = *box == LayoutBoxName::view ? lookup(kViewFields, split->tail)
                                                 : lookup(kBoxFields, split->tail);
  if (!field) return std::nullopt;
  return LayoutKey{*box, *field};
}

// What follows "Parameter:" in a custom parameter's name.
std::optional<CustomParameterName> parameter_in(std::string_view rest) {
  // Only the first colon splits, so a parameter's own name may hold more of them: "Color:a:b" is
  // the colour parameter "a:b". The result's name is a view into the given text.
  const auto split = split_first(rest);
  if (!split) return std::nullopt;
  using Kind = CustomParameterName::Kind;
  if (split->head == "Color") return CustomParameterName{Kind::color, split->tail};
  if (split->head == "Number") return CustomParameterName{Kind::number, split->tail};
  return std::nullopt;
}

// The categories that need no character; Character is handled by resolve_name itself.
std::optional<SettingTarget> resolve_target(std::string_view category, std::string_view rest,
                                            SettingsRegistry& registry) {
  if (category == "Color") {
    const auto slot = resolve_color_slot(rest);
    if (!slot) return std::nullopt;
    return ColorKey{*slot};
  }
  if (category == "Timing") {
    const auto timing = lookup(kTimings, rest);
    if (!timing) return std::nullopt;
    return TimingKey{*timing};
  }
  if (category == "Image" || category == "Anchor" || category == "Transform") {
    // Group names may hold ':'; the last part is the variant, anchor or "scale".
    const auto split = split_last(rest);
    if (!split) return std::nullopt;
    if (category == "Transform") {
      // Checked before add_group, so that a Transform name with a wrong ending leaves no group
      // behind in the registry.
      if (split->tail != "scale") return std::nullopt;
      return GroupScaleKey{registry.add_group(split->head)};
    }
    // Any ending is accepted here, so resolving the name is what registers its group and variant
    // or anchor. The group comes first because add_variant needs its index; anchors are added by
    // name alone, without a group.
    const GroupIndex group = registry.add_group(split->head);
    if (category == "Image") return ImageKey{group, registry.add_variant(group, split->tail)};
    return AnchorKey{group, registry.add_anchor(split->tail)};
  }
  if (category == "Object") return resolve_object(rest, registry);
  if (category == "Layout") return resolve_layout(rest);
  if (category == "Parameter") {
    const auto parameter = parameter_in(rest);
    if (!parameter) return std::nullopt;
    // The index returned is not needed, since the key refers to the parameter by name.
    add_parameter(*parameter, registry);
    // Only the target is taken from the temporary key; resolve_name fills in the character itself.
    return std::move(parameter->key().target);
  }
  return std::nullopt;
}

}  // namespace

// Copies the name into a string of its own, so the key stays valid after the text behind the view
// is gone.
SettingKey CustomParameterName::key() const {
  if (kind == Kind::color) return SettingKey{CustomColorKey{std::string(name)}, std::nullopt};
  return SettingKey{CustomNumberKey{std::string(name)}, std::nullopt};
}

// The name must begin with kCustomParameterPrefix: the prefix is cut off by length and not
// compared, and substr throws std::out_of_range for a name shorter than it.
std::optional<CustomParameterName> split_custom_parameter_name(std::string_view name) {
  return parameter_in(name.substr(kCustomParameterPrefix.size()));
}

std::size_t add_parameter(const CustomParameterName& parameter, SettingsRegistry& registry) {
  return parameter.kind == CustomParameterName::Kind::color
             ? registry.add_color_parameter(parameter.name)
             : registry.add_number_parameter(parameter.name);
}

// Built from the same tables that resolve the names, so a word added to a table appears here too.
// That makes 62 names (30 colours, 5 timings, 27 layout fields) plus five for each object.
// Categories with freely chosen parts, such as Image or Parameter, cannot be listed.
std::vector<std::string> fixed_setting_names(const SettingsRegistry& registry) {
  std::vector<std::string> names{"Color:background", "Color:foreground"};
  for (const auto& [part, value] : kColorParts)
    names.push_back(fmt::format("Color:dialog-{}", part));
  for (const auto& [area, a] : kStatefulAreas) {
    for (const auto& [state, s] : kColorStates) {
      for (const auto& [part, p] : kColorParts) {
        names.push_back(fmt::format("Color:{}-{}-{}", area, state, part));
      }
    }
  }
  for (const auto& [timing, value] : kTimings) names.push_back(fmt::format("Timing:{}", timing));
  for (const auto& [box, value] : kLayoutBoxes) {
    // This choice of table must match the one in resolve_layout, or the list would offer names
    // that do not resolve.
    if (value == LayoutBoxName::view) {
      for (const auto& [field, f] : kViewFields)
        names.push_back(fmt::format("Layout:{}:{}", box, field));
    } else {
      for (const auto& [field, f] : kBoxFields)
        names.push_back(fmt::format("Layout:{}:{}", box, field));
    }
  }
  for (const SceneObject& object : registry.objects()) {
    for (const auto& [property, value] : kObjectProperties) {
      names.push_back(fmt::format("Object:{}:{}", object.name, property));
    }
  }
  return names;
}

// The array is static, so the span stays valid after the return. The list is separate from the
// comparisons in resolve_target and resolve_name, and a new category has to be added in both
// places.
std::span<const std::string_view> setting_categories() {
  static constexpr std::string_view kCategories[] = {"Color",  "Timing",    "Image",
                                                     "Anchor", "Transform", "Object",
                                                     "Layout", "Parameter", "Character"};
  return kCategories;
}

// Peels off "Character:<name>:" until another category is found and hands that to resolve_target,
// which may add to the registry. "Character:A:Character:B:Timing:line" takes three passes and
// gives the line timing with the character A.
std::optional<SettingKey> resolve_name(std::string_view name, SettingsRegistry& registry) {
  // Character forms may nest (Character:A:Character:B:...); the outermost one decides whose
  // value it is. A loop rather than recursion, so a name of any length cannot exhaust the stack.
  std::optional<std::string_view> character;
  std::string_view rest = name;
  for (;;) {
    const auto split = split_first(rest);
    if (!split) return std::nullopt;
    if (split->head != "Character") {
      auto target = resolve_target(split->head, split->tail, registry);
      if (!target) return std::nullopt;
      // The character is copied into a string here, since the view points into the caller's name.
      return SettingKey{std::move(*target),
                        character ? std::optional<std::string>(*character) : std::nullopt};
    }
    // A character's name ends at its first colon, and something must follow it: "Character:A"
    // alone is rejected.
    const auto bound = split_first(split->tail);
    if (!bound) return std::nullopt;
    if (!character) character = bound->head;
    // The display name exists only in the Character form and must end the text; with "name:x" the
    // next pass finds no category called "name" and fails.
    if (bound->tail == "name") return SettingKey{DisplayNameKey{}, std::string(*character)};
    // The rest gets shorter on every pass, so the loop ends.
    rest = bound->tail;
  }
}

}  // namespace quillon
