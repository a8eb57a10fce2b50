/*
 * Turns setting names and value texts into typed changes. A name is resolved to a key, parse_data
 * picks the parser by the key's target type, and parse_value joins the result to the key.
 * parse_pair does this for one entry and hands the change back, while apply_configuration drains a
 * whole map into the settings. Malformed values travel up as SceneValueError, but unknown names
 * and undefined image groups do not stop the work. Reading can also extend the registry, since
 * names are registered as they are met.
 */
#include "scene/setting_parse.hpp"

#include <fmt/core.h>

#include <array>
#include <type_traits>
#include <utility>

#include "util/enum_table.hpp"
#include "util/numbers.hpp"
#include "util/try.hpp"
#include "util/unicode.hpp"

namespace quillon {

namespace {

// Each with the value text in its slot.
constexpr std::array<EnumText<SceneValueErrorKind>, kSceneValueErrorKindCount> kValueErrorTexts{{
    {SceneValueErrorKind::timing, "Parsing timing parameter failed: {}"},
    {SceneValueErrorKind::image_scale, "Parsing image scale parameter failed: {}"},
    {SceneValueErrorKind::object_layout, "Parsing object layout parameter failed: {}"},
    {SceneValueErrorKind::layout, "Parsing layout parameter failed: {}"},
    {SceneValueErrorKind::custom_number, "Parsing custom float parameter failed: {}"},
    {SceneValueErrorKind::object_anchor, "Parsing object anchor parameter failed: {}"},
    {SceneValueErrorKind::color, "Color '{}' does not exist"},
}};
static_assert(in_enum_order(kValueErrorTexts, &EnumText<SceneValueErrorKind>::key),
              "SceneValueError::message indexes the table by kind");

}  // namespace

std::string SceneValueError::message() const {
  // The format text is picked at run time, so fmt cannot check it while compiling: each table
  // entry must keep exactly one slot.
  return fmt::format(fmt::runtime(kValueErrorTexts[static_cast<std::size_t>(kind)].text), text);
}

namespace {

using Kind = SceneValueErrorKind;

// Scene values are mostly short plain decimals such as -0.3 or 1.5. With at most seven digits
// both the digits as an integer and the power of ten are exact floats, so one division rounds
// the quotient exactly as the full conversion does. Anything else is left to parse_f32,
// which also makes every rejection.
std::optional<float> plain_decimal(std::string_view text) {
  // Seven digits reach at most 9999999, below 2^24, up to which a float holds every integer
  // exactly.
  constexpr std::size_t kMaxDigits = 7;
  constexpr std::array<float, kMaxDigits + 1> kPowers{1e0f, 1e1f, 1e2f, 1e3f,
                                                      1e4f, 1e5f, 1e6f, 1e7f};
  std::size_t i = 0;
  const bool negative = !text.empty() && text[0] == '-';
  if (!text.empty() && (text[0] == '-' || text[0] == '+')) ++i;
  const auto digit = [&](std::size_t at) { return text[at] >= '0' && text[at] <= '9'; };
  // Both digit loops add to the same number and the same count, so the limit covers integer and
  // fraction digits together, leading zeros included.
  std::uint32_t digits = 0;
  std::size_t count = 0;
  std::size_t fraction = 0;
  const std::size_t integer_start = i;
  // A long run of digits may wrap the unsigned number, which does no harm: the count then exceeds
  // kMaxDigits and the result is dropped.
  for (; i < text.size() && digit(i); ++i, ++count) digits = digits * 10 + (text[i] - '0');
  if (i == integer_start || count > kMaxDigits) return std::nullopt;
  if (i < text.size() && text[i] == '.') {
    const std::size_t fraction_start = ++i;
    for (; i < text.size() && digit(i); ++i, ++count) digits = digits * 10 + (text[i] - '0');
    fraction = i - fraction_start;
    // A point needs digits on both sides here, so "1." and ".5" are left to parse_f32. The count
    // check also keeps fraction within kPowers.
    if (fraction == 0 || count > kMaxDigits) return std::nullopt;
  }
  if (i != text.size()) return std::nullopt;
  // "-0.3" arrives with digits 3 and fraction 1, giving 3 / 10; "1.50" gives 150 / 100.
  const float value = static_cast<float>(digits) / kPowers[fraction];
  // The sign is applied after the division, so "-0" keeps its negative zero, which an integer
  // could not hold.
  return negative ? -value : value;
}

std::optional<float> f32(std::string_view text) {
  if (const auto plain = plain_decimal(text)) return plain;
  return parse_f32(text);
}

std::expected<SettingData, SceneValueError> number(std::string_view text, Kind kind) {
  const auto value = f32(text);
  // The key stays empty because only the value text is known here; apply_configuration fills it
  // in.
  if (!value) return std::unexpected(SceneValueError{kind, std::string(text), {}});
  return SettingData{*value};
}

std::expected<SettingData, SceneValueError> color(std::string_view text) {
  const auto value = parse_color(text);
  if (!value) return std::unexpected(SceneValueError{Kind::color, std::string(text), {}});
  return SettingData{*value};
}

// x before the first white-space character, y everything after it: a second blank leaves y
// unparsable, which is an error like a missing y.
std::expected<SettingData, SceneValueError> position(std::string_view text) {
  const WhiteSplit split = split_at_white_space(text);
  const auto x = f32(split.head);
  const auto y = f32(split.rest);
  // A text without white space fails on split.found, whatever the halves parse to. "0.5 -1" gives
  // x 0.5 and y -1.
  if (!split.found || !x || !y) {
    return std::unexpected(SceneValueError{Kind::object_anchor, std::string(text), {}});
  }
  return SettingData{Position{*x, *y}};
}

SettingData object_image(ObjectIndex object, std::string_view text,
                         const SettingsRegistry& registry, Diagnostics& diagnostics) {
  // Empty text means no image and has to return before the prefix is added, or it would be looked
  // up as a group name.
  if (text.empty()) return SettingData{std::optional<GroupIndex>{}};
  // The index must come from this same registry, as it selects the object whose prefix completes
  // the group name.
  const std::string& prefix = registry.objects().at(std::to_underlying(object)).prefix;
  // With prefix "a" the text "b" names group "a:b"; without a prefix the text is the full name.
  const std::string group = prefix.empty() ? std::string(text) : fmt::format("{}:{}", prefix, text);
  const auto found = registry.find_group(group);
  // The group is only looked up, never added, so one first mentioned by a later entry is not found
  // yet. The empty result is passed on and means no image, the same as empty text.
  if (!found) diagnostics.report("Undefined image object {}", group);
  return SettingData{found};
}

}  // namespace

std::expected<SettingData, SceneValueError> parse_data(const SettingKey& key, std::string_view text,
                                                       SettingsRegistry& registry,
                                                       Diagnostics& diagnostics) {
  const auto visitor = [&](const auto& target) -> std::expected<SettingData, SceneValueError> {
    using K = std::decay_t<decltype(target)>;
    if constexpr (std::is_same_v<K, ColorKey> || std::is_same_v<K, CustomColorKey>) {
      return color(text);
    } else if constexpr (std::is_same_v<K, TimingKey>) {
      return number(text, Kind::timing);
    } else if constexpr (std::is_same_v<K, GroupScaleKey>) {
      return number(text, Kind::image_scale);
    } else if constexpr (std::is_same_v<K, ObjectLayoutKey>) {
      return number(text, Kind::object_layout);
    } else if constexpr (std::is_same_v<K, LayoutKey>) {
      return number(text, Kind::layout);
    } else if constexpr (std::is_same_v<K, CustomNumberKey>) {
      return number(text, Kind::custom_number);
    } else if constexpr (std::is_same_v<K, AnchorKey>) {
      return position(text);
    } else if constexpr (std::is_same_v<K, ObjectImageKey>) {
      return object_image(target.object, text, registry, diagnostics);
    } else if constexpr (std::is_same_v<K, ObjectAnchorKey>) {
      // Returning early keeps an empty name from being registered as an anchor.
      if (text.empty()) return SettingData{std::optional<AnchorIndex>{}};
      return SettingData{std::optional<AnchorIndex>{registry.add_anchor(text)}};
    } else {
      // A new kind of key without its own branch fails to compile here instead of being stored as
      // plain text.
      static_assert(std::is_same_v<K, ImageKey> || std::is_same_v<K, DisplayNameKey>);
      return SettingData{std::string(text)};
    }
  };
  return std::visit(visitor, key.target);
}

std::expected<SettingChange, SceneValueError> parse_value(const SettingKey& key,
                                                          std::string_view text,
                                                          SettingsRegistry& registry,
                                                          Diagnostics& diagnostics) {
  // TRY returns a value error to the caller at once, so a change is built only from a parsed
  // value.
  SettingData value = TRY(parse_data(key, text, registry, diagnostics));
  return SettingChange{key, std::move(value)};
}

std::expected<std::optional<SettingChange>, SceneValueError> parse_pair(SettingsRegistry& registry,
                                                                        std::string_view name,
                                                                        std::string_view text,
                                                                        Diagnostics& diagnostics) {
  const auto key = resolve_name(name, registry);
  // The inner optional tells an unknown name apart from a bad value, which uses the error side of
  // the result.
  if (!key) return std::optional<SettingChange>{};
  SettingChange change = TRY(parse_value(*key, text, registry, diagnostics));
  return std::optional<SettingChange>{std::move(change)};
}

std::expected<void, SceneValueError> apply_configuration(SceneSettings& settings,
                                                         SettingsRegistry& registry,
                                                         ConfigMap& config,
                                                         Diagnostics& diagnostics) {
  for (const auto& [name, text] : config.drain()) {
    if (name == "-") continue;
    // Set up before the name is resolved, so that both an unknown name and an undefined image
    // group are reported at this entry's key.
    PlacedDiagnostics placed(diagnostics, SourcePlace::of_key(name));
    const auto key = resolve_name(name, registry);
    if (!key) {
      placed.report("Setting not available: {}", name);
      continue;
    }
    auto parsed = parse_value(*key, text, registry, placed);
    if (!parsed) {
      // The parsers see only the value, so the name is added here, where it is known, before the
      // error leaves.
      parsed.error().key = name;
      return std::unexpected(std::move(parsed).error());
    }
    const SettingChange change = std::move(*parsed);
    // Each change takes effect before the next entry is read: when a later value fails, the
    // earlier ones stay applied.
    settings.apply(change, SettingLevel::configuration);
  }
  return {};
}

}  // namespace quillon
