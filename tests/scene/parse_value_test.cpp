/*
 * Checks how the text of a scene setting becomes a typed value and how a whole configuration is
 * applied. A name is resolved first, and the kind of key it gives decides how the text is read;
 * parse_pair joins the two steps and apply_configuration repeats them over a map of keys.
 * Malformed numbers and colours are errors that stop the work, whereas unknown names and unknown
 * images only lead to messages. The registry is shared by these steps and can grow while values
 * are read.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "scene/setting_parse.hpp"
#include "util/numbers.hpp"

namespace quillon {
namespace {

TEST(ParseColor, NamesAndDigitForms) {
  struct Case {
    std::string_view text;
    // No value means that the text must be refused.
    std::optional<std::uint32_t> abgr;
  };
  // The packed form has red in the lowest byte and alpha in the highest, the reverse of the
  // written order: 123456 becomes 0xff563412, with alpha ff where none is given. Short forms
  // double each digit, so f80 is ff 88 00. Names are matched in lower case only, while hex digits
  // may be upper case.
  const Case cases[] = {
      {"red", 0xff0000ffu},      {"green", 0xff00ff00u},
      {"blue", 0xffff0000u},     {"cyan", 0xffffff00u},
      {"magenta", 0xffff00ffu},  {"yellow", 0xff00ffffu},
      {"black", 0xff000000u},    {"white", 0xffffffffu},
      {"8", 0xff888888u},         // grey, digit doubled
      {"4c", 0xff4c4c4cu},        // grey
      {"f80", 0xff0088ffu},       // r g b, each doubled
      {"f808", 0x880088ffu},      // plus alpha
      {"123456", 0xff563412u},    // rrggbb
      {"12345678", 0x78563412u},  // rrggbbaa
      {"ABCDEF", 0xffefcdabu},   {"12345", std::nullopt},
      {"1234567", std::nullopt}, {"123456789", std::nullopt},
      {"#ffffff", std::nullopt}, {"Red", std::nullopt},
      {"", std::nullopt},        {"ggg", std::nullopt},
      {" fff", std::nullopt},
  };
  for (const Case& c : cases) {
    const auto color = parse_color(c.text);
    // Stops the test on a mismatch, so the optional is not read when it should have been empty.
    ASSERT_EQ(color.has_value(), c.abgr.has_value()) << c.text;
    if (color) {
      EXPECT_EQ(color->abgr, *c.abgr) << c.text;
    }
  }
  // Three different channel values, so accessors that mix up two bytes cannot pass.
  const Color orange = *parse_color("ff8000");
  EXPECT_EQ(orange.r(), 0xff);
  EXPECT_EQ(orange.g(), 0x80);
  EXPECT_EQ(orange.b(), 0x00);
  EXPECT_EQ(orange.a(), 0xff);
}

// Each test gets a fixture of its own, so groups and anchors added by one do not shift the indices
// in another.
class ParseValue : public ::testing::Test {
 protected:
  // The second string is the prefix for image names: Back has none, and Hero looks up its images
  // under "hero:".
  SettingsRegistry registry{{SceneObject{"Back", ""}, SceneObject{"Hero", "hero"}}};
  CollectedDiagnostics diagnostics;

  std::expected<SettingChange, SceneValueError> parse(std::string_view name,
                                                      std::string_view text) {
    const auto key = resolve_name(name, registry);
    EXPECT_TRUE(key) << name;
    return parse_value(*key, text, registry, diagnostics);
  }
  // For texts that must parse. A result can succeed and still hold no value, so both levels are
  // checked; the default SettingData then lets the caller's comparison run without reading an
  // empty optional.
  SettingData value(std::string_view name, std::string_view text) {
    auto change = parse(name, text);
    EXPECT_TRUE(change) << name << " " << text;
    return change && change->value ? *change->value : SettingData{};
  }
};

TEST_F(ParseValue, ValidValuesPerKind) {
  EXPECT_EQ(value("Timing:letter", "0.1"), SettingData{0.1f});
  EXPECT_EQ(value("Timing:view", "+2"), SettingData{2.0f});
  EXPECT_EQ(value("Transform:g:scale", "1e1"), SettingData{10.0f});
  EXPECT_EQ(value("Object:Hero:hor", "-0.3"), SettingData{-0.3f});
  EXPECT_EQ(value("Layout:Main:width", "INF"), SettingData{INFINITY});
  EXPECT_EQ(value("Parameter:Number:n", ".5"), SettingData{0.5f});
  EXPECT_EQ(value("Color:background", "white"), SettingData{Color{0xffffffff}});
  // Four digits are red, green, blue and alpha, each doubled: black with alpha 88.
  EXPECT_EQ(value("Parameter:Color:c", "0008"), SettingData{Color{0x88000000}});
  EXPECT_EQ(value("Anchor:g:left", "-1 0.5"), (SettingData{Position{-1.0f, 0.5f}}));
  // A tab separates the two numbers as well as a space does.
  EXPECT_EQ(value("Anchor:g:tab", "1\t2"), (SettingData{Position{1.0f, 2.0f}}));
  EXPECT_EQ(value("Image:g:v", "images/a b.png"), SettingData{std::string("images/a b.png")});
  EXPECT_EQ(value("Character:Ann:name", "Ann Lee"), SettingData{std::string("Ann Lee")});
  // An empty name is a value in its own right and not an error, unlike an empty number.
  EXPECT_EQ(value("Character:Ann:name", ""), SettingData{std::string()});
  // A NaN is unequal to itself, so comparing it like the values above would fail even when it was
  // read correctly.
  const float nan = std::get<float>(value("Timing:line", "nan"));
  EXPECT_TRUE(std::isnan(nan));
  EXPECT_TRUE(diagnostics.lines.empty());
}

TEST_F(ParseValue, MalformedValuesAreFatalWithTheirMessage) {
  struct Case {
    std::string_view name;
    std::string_view text;
    std::string_view message;
  };
  // The message depends on the kind of key and quotes the text unchanged, leading space included.
  // An anchor needs exactly two numbers with one separator, so the doubled space in "1  2" fails
  // just as a third number does.
  const Case cases[] = {
      {"Timing:letter", "fast", "Parsing timing parameter failed: fast"},
      {"Timing:letter", " 1", "Parsing timing parameter failed:  1"},
      {"Timing:letter", "", "Parsing timing parameter failed: "},
      {"Transform:g:scale", "0x2", "Parsing image scale parameter failed: 0x2"},
      {"Object:Hero:ver", "1,5", "Parsing object layout parameter failed: 1,5"},
      {"Character:Ann:Object:Back:scale", "big", "Parsing object layout parameter failed: big"},
      {"Layout:View:zoom", "2x", "Parsing layout parameter failed: 2x"},
      {"Parameter:Number:n", "one", "Parsing custom float parameter failed: one"},
      {"Anchor:g:a", "1", "Parsing object anchor parameter failed: 1"},
      {"Anchor:g:a", "1  2", "Parsing object anchor parameter failed: 1  2"},
      {"Anchor:g:a", "1 2 3", "Parsing object anchor parameter failed: 1 2 3"},
      {"Anchor:g:a", "x 2", "Parsing object anchor parameter failed: x 2"},
      {"Color:foreground", "12345", "Color '12345' does not exist"},
      {"Color:foreground", "#fff", "Color '#fff' does not exist"},
      {"Parameter:Color:c", "purple", "Color 'purple' does not exist"},
  };
  for (const Case& c : cases) {
    const auto change = parse(c.name, c.text);
    // The error may be read only when there is no value, so a wrong success has to end the test
    // here.
    ASSERT_FALSE(change) << c.name << " " << c.text;
    EXPECT_EQ(change.error().message(), c.message);
  }
}

// Numbers read as the number syntax reads them, bit for bit (the sign of zero included), and
// fail where it fails: decimals of every length and point position around the short forms
// story files use, and texts that look almost like them.
TEST_F(ParseValue, NumbersReadBitForBitAsTheNumberSyntax) {
  const auto key = resolve_name("Timing:letter", registry);
  ASSERT_TRUE(key);
  // A failed ASSERT in this lambda leaves only the lambda. The loops go on, and one run can report
  // several texts that differ.
  const auto check = [&](const std::string& text) {
    const auto change = parse_value(*key, text, registry, diagnostics);
    // The general number reader serves as the reference. No expected values are written down, so
    // both must agree on refusals as well as on results.
    const auto expected = parse_f32(text);
    ASSERT_EQ(change.has_value(), expected.has_value()) << text;
    if (!expected) return;
    const float got = std::get<float>(*change->value);
    if (std::isnan(*expected)) {
      EXPECT_TRUE(std::isnan(got)) << text;
    } else {
      // Bits are compared because == would take -0 and 0 for equal. NaN goes its own way above,
      // since its bits may differ without harm.
      EXPECT_EQ(std::bit_cast<std::uint32_t>(got), std::bit_cast<std::uint32_t>(*expected)) << text;
    }
  };
  // Chosen around the limits: 16777216 is 2^24, and 16777217 is the first whole number that a
  // float cannot hold. The others sit where the count of digits changes.
  std::vector<std::uint64_t> mantissas{0,        1,        9,       10,       99,       16777215,
                                       16777216, 16777217, 9999999, 10000000, 99999999, 123456789};
  // A fixed start gives the same texts on every run, so a failure can be repeated.
  std::uint64_t state = 12345;
  for (int i = 0; i < 20000; ++i) {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    // The upper bits are used because the low bits of such a generator repeat after short periods.
    // The limits alternate, giving numbers of up to seven and up to eight digits.
    mantissas.push_back((state >> 33) % (i % 2 == 0 ? 10000000 : 100000000));
  }
  for (const std::uint64_t mantissa : mantissas) {
    const std::string digits = std::to_string(mantissa);
    // Tries each place for the point. For 123 this gives .123, 1.23, 12.3 and 123, and the extra
    // last round gives 0123, a leading zero without a point.
    for (std::size_t point = 0; point <= digits.size() + 1; ++point) {
      const std::string padded = point > digits.size() ? "0" + digits : digits;
      const std::size_t at = std::min(point, padded.size());
      const std::string text =
          at == padded.size() ? padded : padded.substr(0, at) + "." + padded.substr(at);
      check(text);
      check("-" + text);
      check("+" + text);
    }
  }
  // Short forms, near misses and values too large or too small for a float. Some of them are valid
  // and some are not; the reference reader decides which.
  for (const char* text :
       {"1.",        ".5",           "-.5",       "0.",         "-0",        "+0",
        "-0.0",      "00000001",     "0000000.1", "1e5",        "1.5e-3",    "1E",
        "1.2.3",     "--1",          "+-1",       "-+1",        "-",         "+",
        ".",         "1 ",           " 1",        "1,5",        "1f",        "0x1",
        "١",         "3.4028236e38", "1e-50",     "0.00000001", "9999999.9", "inf",
        "-Infinity", "NaN"}) {
    check(text);
  }
}

TEST_F(ParseValue, ObjectImageUsesThePrefixAndWarnsOnUnknownGroups) {
  const GroupIndex plain = registry.add_group("smile");
  const GroupIndex prefixed = registry.add_group("hero:smile");
  EXPECT_EQ(value("Object:Back:image", "smile"), SettingData{std::optional(plain)});
  EXPECT_EQ(value("Object:Hero:image", "smile"), SettingData{std::optional(prefixed)});
  // An empty text means no image on purpose and gives no message. An unknown name below gives the
  // same empty value but is reported.
  EXPECT_EQ(value("Object:Hero:image", ""), SettingData{std::optional<GroupIndex>{}});
  EXPECT_TRUE(diagnostics.lines.empty());

  EXPECT_EQ(value("Object:Hero:image", "frown"), SettingData{std::optional<GroupIndex>{}});
  // Back has no prefix, so the name written out in full is looked up as it stands. It is the same
  // group that Hero's "frown" leads to, hence two equal messages.
  EXPECT_EQ(value("Object:Back:image", "hero:frown"), SettingData{std::optional<GroupIndex>{}});
  EXPECT_EQ(diagnostics.lines, (std::vector<std::string>{"Undefined image object hero:frown",
                                                         "Undefined image object hero:frown"}));
  // A failed lookup must not add the group, or the second mistake would find it and pass in
  // silence.
  EXPECT_FALSE(registry.find_group("hero:frown"));
}

TEST_F(ParseValue, ObjectAnchorCreatesTheAnchor) {
  const AnchorIndex left = registry.add_anchor("left");
  EXPECT_EQ(value("Object:Hero:anchor", "left"), SettingData{std::optional(left)});
  // Unlike an image group, an unknown anchor is added on first use. It takes index 1, the next
  // after left at 0.
  EXPECT_EQ(value("Object:Hero:anchor", "top"),
            SettingData{std::optional(static_cast<AnchorIndex>(1))});
  EXPECT_EQ(registry.find_anchor("top"), static_cast<AnchorIndex>(1));
  EXPECT_EQ(value("Object:Hero:anchor", ""), SettingData{std::optional<AnchorIndex>{}});
}

TEST_F(ParseValue, PairTellsUnknownNamesFromBadValues) {
  // There are three outcomes: a change, a success that holds nothing, and an error. Callers have
  // to test the outer result before the inner one, as the two dereferences below do.
  const auto known = parse_pair(registry, "Character:Ann:Timing:letter", "0.2", diagnostics);
  ASSERT_TRUE(known);
  ASSERT_TRUE(*known);
  EXPECT_EQ((*known)->key.character, "Ann");
  EXPECT_EQ((*known)->value, SettingData{0.2f});

  const auto unknown = parse_pair(registry, "Timing:slow", "0.2", diagnostics);
  ASSERT_TRUE(unknown);
  // An unknown name is not an error and gives no message here either, so the caller can decide
  // whether to report it.
  EXPECT_FALSE(*unknown);

  const auto bad = parse_pair(registry, "Timing:letter", "slow", diagnostics);
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().message(), "Parsing timing parameter failed: slow");
  EXPECT_TRUE(diagnostics.lines.empty());
}

TEST(ApplyConfiguration, AppliesKnownKeysAndReportsTheRest) {
  ConfigMap config;
  config.insert("Timing:letter", "0.1");
  config.insert("Sound:volume", "3");
  // The key "-" is passed over without a message, yet it is removed from the map like the others.
  config.insert("-", "ignored");
  config.insert("Character:Ann:name", "Annabel");
  config.insert("Object:Character:image", "missing");
  config.insert("Color:background", "red");
  SettingsRegistry registry;
  SceneSettings settings(registry);
  CollectedDiagnostics diagnostics;
  ASSERT_TRUE(apply_configuration(settings, registry, config, diagnostics));
  // The map is used up: applied, reported and ignored keys are all gone afterwards.
  EXPECT_TRUE(config.empty());
  // The image message comes from reading a value and the other from an unknown name. Neither stops
  // the run, as the colour inserted last is still applied.
  EXPECT_EQ(diagnostics.lines, (std::vector<std::string>{"Setting not available: Sound:volume",
                                                         "Undefined image object missing"}));
  EXPECT_FLOAT_EQ(settings.timing(Timing::letter, ""), 0.1f);
  EXPECT_EQ(settings.shown_name("Ann"), "Annabel");
  EXPECT_EQ(settings.color(ColorSlot{ColorArea::background}, "").abgr, 0xff0000ffu);
  EXPECT_EQ(settings.characters_with_configured_name(), std::vector<std::string>{"Ann"});
}

TEST(ApplyConfiguration, StopsAtTheFirstBadValue) {
  ConfigMap config;
  config.insert("Timing:letter", "0.1");
  // The bad value stands between two good ones, so the test can tell whether anything after it was
  // still applied.
  config.insert("Layout:Main:hor", "left");
  config.insert("Timing:line", "1");
  SettingsRegistry registry;
  SceneSettings settings;
  CollectedDiagnostics diagnostics;
  const auto result = apply_configuration(settings, registry, config, diagnostics);
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().message(), "Parsing layout parameter failed: left");
  // 0.5 is the value line timing has before any change. The 1 that follows the bad key must not
  // have arrived.
  EXPECT_FLOAT_EQ(settings.timing(Timing::line, ""), 0.5f);
}

}  // namespace
}  // namespace quillon
