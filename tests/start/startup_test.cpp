/*
 * Runs start_story on small stories written to a temporary directory and checks the whole result:
 * engine, dialogs, settings, aspect changes, registry and scene. Each test writes its files,
 * builds a LaunchInput through StoryFixture without going through launch, and gives a
 * CollectedDiagnostics that gathers the warnings. Problems of two sorts are kept apart: unknown
 * names add a warning and the start goes on, while missing story files and malformed scene values
 * end it with an error. The warnings are compared as exact lists, so the order of the steps inside
 * start_story is part of what is checked.
 */
#include "start/startup.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "support/temp_dir.hpp"

namespace quillon {
namespace {

using Lines = std::vector<std::string>;

// A story directory with tale.qlx as its main file; the configuration is built in the test.
struct StoryFixture {
  // Must stay above main_path, whose initializer uses it: members are initialized in the order
  // they are declared.
  test_support::TempDir dir;
  std::string main_path = dir.path() + "/tale.qlx";

  // Takes the keys by value so that they can be moved into the configuration. An omitted variant
  // means the first alternative of StartVariant. The fixture itself is not changed, so one story
  // can serve many inputs.
  LaunchInput input(std::vector<std::pair<std::string, std::string>> keys,
                    StartVariant variant = {}) const {
    LaunchInput in;
    for (auto& [key, value] : keys) in.config.insert(std::move(key), std::move(value));
    in.main_path = main_path;
    // No base is given, so relative paths in the keys resolve against the temporary directory,
    // with its trailing slash.
    in.base_dir = base_directory(main_path, std::nullopt);
    in.variant = std::move(variant);
    return in;
  }
};

// The story member stays empty here and in the two helpers below; the tests place the dialogs by a
// Path:story key or by the default tale.pk beside the main file.
StartVariant ordered(std::string order) {
  return OrderedPaths{.order = std::move(order), .story = {}};
}
StartVariant petri(std::string net, std::string names) {
  return PetriPaths{.net = std::move(net), .names = std::move(names), .story = {}};
}
// Without an aspects path the aspects can only come from the conditions in the description.
StartVariant multilinear(std::string description, std::optional<std::string> aspects = {}) {
  return MultilinearPaths{
      .description = std::move(description), .aspects = std::move(aspects), .story = {}};
}

// Two headers, so two events: Ann speaks in the first and Ben in the second, which lets a test
// tell from the speaker which dialog an event got.
constexpr const char* kDialog = "# Start\nAnn: Hello.\n\n# Later\nBen: Bye.\n";

// The smallest start: one dialog file and no keys. It fixes the defaults that the other tests
// depart from.
TEST(StartStory, PlainStoryWithoutStartupKeys) {
  StoryFixture story;
  story.dir.write("tale.pk", kDialog);
  CollectedDiagnostics diag;
  auto started = start_story(story.input({}), diag);
  ASSERT_TRUE(started) << started.error().message;
  EXPECT_TRUE(diag.lines.empty());
  EXPECT_EQ(started->settings.story_path, story.dir.path() + "/tale.pk");
  EXPECT_EQ(started->settings.save_dir, story.dir.path() + "/tale.saves");
  EXPECT_EQ(started->settings.user_settings_path, story.dir.path() + "/tale.usr");
  EXPECT_EQ(started->settings.image_dir, story.dir.path() + "/");
  // A plain story has no engine of its own: it runs on the ordered one, with the headers in file
  // order as its events.
  const auto* ordered = std::get_if<StartedEngine<OrderedStory>>(&started->story);
  ASSERT_NE(ordered, nullptr);
  EXPECT_EQ(ordered->engine.count(), 2u);
  EXPECT_EQ(ordered->event_dialogs.size(), 2u);
  // The length is spelled out because the record is binary: eight zero bytes, which a plain string
  // literal would cut to nothing.
  EXPECT_EQ(ordered->initial_record, std::string(8, '\0'));
  EXPECT_TRUE(started->aspect_settings.changes.empty());
  EXPECT_EQ(started->style, StyleSettings{});
  EXPECT_TRUE(started->user_rows.empty());
  EXPECT_FALSE(started->dialog_layout);
  EXPECT_TRUE(started->characters.empty());
  // These two objects are there only while no Layer key is given; a later test shows one such key
  // replacing both.
  EXPECT_EQ(started->registry.objects().size(), 2u);  // Background and Character
}

// A dialog line and an aspect setting can show an image group that only the configuration
// defines.
TEST(StartStory, ConfigurationImageGroupsAreKnownToDialogsAndAspects) {
  StoryFixture story;
  // The file lists only "off"; "on" is added by the condition in the description, so "off" has
  // index 0 and "on" index 1.
  story.dir.write("tale.aspects", "light: off\n");
  story.dir.write("tale.mld", "# Start\nlight: off > on\n");
  story.dir.write("tale.pk", "# Start\nAnn: Hello.\n- Object:Character:image hero\nAgain.\n");
  CollectedDiagnostics diag;
  // The group is defined by a configuration key alone, yet the dialog line and the aspect key both
  // name it. It therefore has to be registered before either is read, or "hero" would be unknown
  // to them.
  auto started = start_story(
      story.input(
          {{"Image:hero:base", "hero.png"}, {"Aspect:light:on:Object:Background:image", "hero"}},
          multilinear(story.dir.path() + "/tale.mld", story.dir.path() + "/tale.aspects")),
      diag);
  ASSERT_TRUE(started) << started.error().message;
  // The streamed part is evaluated only when the check fails, so front() is not called on an empty
  // list.
  EXPECT_TRUE(diag.lines.empty()) << diag.lines.front();
  const auto group = started->registry.find_group("hero");
  ASSERT_TRUE(group);
  const auto& engine = std::get<StartedEngine<MultilinearStory>>(started->story);
  const DialogScript& dialog = engine.event_dialogs.at(0);
  ASSERT_EQ(dialog.changes.size(), 1u);
  // The name has been resolved to the index of the group in the registry, the same one that the
  // aspect setting below must hold.
  EXPECT_EQ(dialog.changes.front().value(0), SettingData{std::optional<GroupIndex>(*group)});
  ASSERT_EQ(started->aspect_settings.changes.size(), 1u);
  // Aspect 0 is light and its value 1 is "on", the value that the key names.
  EXPECT_EQ(started->aspect_settings.changes[0][1].front().value,
            SettingData{std::optional<GroupIndex>(*group)});
}

TEST(StartStory, LoaderFailures) {
  StoryFixture story;
  story.dir.write("order.txt", "missing.pk\nchapter\n");
  story.dir.mkdir("chapter");
  // A third-level header directly under a first-level one: the level between them is missing.
  story.dir.write("bad.pk", "# A\n### C\n");
  // Four bytes, which is too short to be read as a net.
  story.dir.write("short.net", "abcd");
  story.dir.write("color.pk", "Ann: Hi\n- Color:background zz\n");
  const std::string base = story.dir.path() + "/";
  struct Case {
    std::vector<std::pair<std::string, std::string>> keys;
    StartVariant variant;
    std::string message;
  };
  // Several rows hold two faults, to show which is reported. With bad.pk and a missing order file,
  // or bad.pk and a short net, the message is about the order or the net, not the dialogs. The
  // multilinear row likewise has no tale.pk, but the missing description is what is named.
  const Case cases[] = {
      {{},
       {},
       "Loading error: Error while opening story file " + base +
           "tale.pk: No such file or directory"},
      {{{"Path:story", "bad.pk"}}, {}, "Loading error: Subheader found without a matching header"},
      {{{"Path:story", "bad.pk"}},
       ordered(base + "none.txt"),
       "Loading error: IO error: No such file or directory"},
      {{{"Path:story", "bad.pk"}},
       petri(base + "short.net", base + "x"),
       "Loading error: IO error: File does not represent a petri net"},
      {{},
       multilinear(base + "none.mld"),
       "Loading error: Multilinear parsing error: Error parsing \"" + base +
           "none.mld\": Path does not exist"},
      // A malformed value inside a dialog stops with its own message, unprefixed.
      {{{"Path:story", "color.pk"}}, {}, "Color 'zz' does not exist"},
  };
  for (const auto& c : cases) {
    CollectedDiagnostics diag;
    const auto started = start_story(story.input(c.keys, c.variant), diag);
    ASSERT_FALSE(started) << c.message;
    EXPECT_EQ(started.error().message, c.message);
    EXPECT_EQ(started.error().exit_status, 1);
  }
}

// A multilinear story: mood (calm, then angry from a condition), and an event per header.
struct MultilinearFixture : StoryFixture {
  // The aspects file gives mood the value calm, and the condition adds angry after it. So in the
  // tests that use both files calm is index 0 and angry index 1.
  MultilinearFixture() {
    dir.write("tale.aspects", "mood: calm\n");
    dir.write("tale.mld", "# Start\nmood: calm > angry\n");
    dir.write("tale.pk", "# Start\nAnn: Hello.\n");
  }
  StartVariant variant() const {
    return multilinear(dir.path() + "/tale.mld", dir.path() + "/tale.aspects");
  }
};

// The first three keys fit the multilinear fixture. The others each fail in their own way: an
// unknown value, an unknown aspect, a key without a value, a key without a setting and a setting
// name that does not exist. The order matters, because the warnings follow it.
const std::vector<std::pair<std::string, std::string>> kAspectKeys = {
    {"Aspect:mood:calm:Color:background", "224466"},
    {"Aspect:mood:angry:Timing:letter", "0.01"},
    {"Aspect:mood:angry:Character:Ann:Timing:letter", "0.2"},
    {"Aspect:mood:sad:Timing:letter", "1"},
    {"Aspect:weather:rain:Timing:letter", "1"},
    {"Aspect:mood", "1"},
    {"Aspect:mood:calm", "1"},
    {"Aspect:mood:calm:Timing:slow", "1"},
};

TEST(StartStory, AspectKeysAgainstAMultilinearStory) {
  MultilinearFixture story;
  CollectedDiagnostics diag;
  auto started = start_story(story.input(kAspectKeys, story.variant()), diag);
  ASSERT_TRUE(started) << started.error().message;
  // One warning for each of the five keys that do not fit, in the order they were given. None of
  // them stops the start.
  EXPECT_EQ(diag.lines, (Lines{
                            "Unknown aspect value: mood:sad",
                            "Unknown aspect: weather",
                            "Invalid aspect setting: Aspect:mood",
                            "Invalid aspect setting: Aspect:mood:calm",
                            "Unknown aspect setting: Timing:slow",
                        }));
  const auto& changes = started->aspect_settings.changes;
  ASSERT_EQ(changes.size(), 1u);
  ASSERT_EQ(changes[0].size(), 2u);
  // Only the background colour is left for calm; the two bad keys that also name calm have added
  // nothing.
  ASSERT_EQ(changes[0][0].size(), 1u);
  EXPECT_EQ(changes[0][0][0].key.target, SettingTarget(ColorKey{{ColorArea::background}}));
  // Six hex digits give no alpha, so it is filled in as fully opaque.
  EXPECT_EQ(changes[0][0][0].value, SettingData(Color::from_rgba(0x22, 0x44, 0x66, 0xff)));
  ASSERT_EQ(changes[0][1].size(), 2u);
  // The same timing is kept twice for angry, once for everyone and once for Ann, because the
  // character is part of the key. Neither replaces the other.
  EXPECT_EQ(changes[0][1][0].key, (SettingKey{TimingKey{Timing::letter}, std::nullopt}));
  EXPECT_EQ(changes[0][1][1].key, (SettingKey{TimingKey{Timing::letter}, "Ann"}));
  EXPECT_EQ(changes[0][1][1].value, SettingData(0.2f));

  const auto* engine = std::get_if<StartedEngine<MultilinearStory>>(&started->story);
  ASSERT_NE(engine, nullptr);
  // The explicit length 4 keeps the zero bytes, which would otherwise end the string after its
  // first byte. The record is 12 bytes long.
  EXPECT_EQ(engine->initial_record, std::string("\x01\0\0\0", 4) + std::string(8, '\0'));
  EXPECT_EQ(engine->event_dialogs.size(), 1u);
  // The aspect keys never reach the scene: it keeps its defaults.
  EXPECT_EQ(started->scene.timing(Timing::letter, "Ann"), 0.05f);
}

// Here no aspects file is named although the fixture writes one, so the values of mood come from
// the condition alone.
TEST(StartStory, AspectsFromConditionsAlone) {
  MultilinearFixture story;
  CollectedDiagnostics diag;
  auto started = start_story(story.input({{"Aspect:mood:angry:Timing:letter", "0.1"}},
                                         multilinear(story.dir.path() + "/tale.mld")),
                             diag);
  ASSERT_TRUE(started) << started.error().message;
  EXPECT_TRUE(diag.lines.empty()) << diag.lines.front();
  const auto& engine = std::get<StartedEngine<MultilinearStory>>(started->story);
  ASSERT_EQ(engine.aspect_list.size(), 1u);
  const auto& values = engine.aspect_list[0].values;
  // The index is looked up by name, so the test does not depend on the order in which a
  // condition's values are collected.
  const auto angry = std::find(values.begin(), values.end(), "angry") - values.begin();
  // A failed search gives values.size(), so this stops the test before that is used as an index.
  ASSERT_LT(static_cast<std::size_t>(angry), values.size());
  const auto& changes = started->aspect_settings.changes;
  ASSERT_EQ(changes.size(), 1u);
  ASSERT_EQ(changes[0].size(), values.size());
  for (std::size_t v = 0; v < values.size(); ++v) {
    // The single key must land on angry and nowhere else; the other values still have a list,
    // which is empty.
    EXPECT_EQ(changes[0][v].size(), v == static_cast<std::size_t>(angry) ? 1u : 0u) << values[v];
  }
}

TEST(StartStory, AspectKeysAgainstAnOrderedStory) {
  StoryFixture story;
  story.dir.write("tale.pk", kDialog);
  story.dir.write("order", "tale.pk\n");  // relative to the story path
  // A copy, because the shared list is constant and this test needs one more key.
  auto keys = kAspectKeys;
  keys.emplace_back("Path:story", ".");
  CollectedDiagnostics diag;
  auto started = start_story(story.input(keys, ordered(story.dir.path() + "/order")), diag);
  ASSERT_TRUE(started) << started.error().message;
  // An ordered story has no aspects, so the well-formed keys fail at the aspect's name. This shows
  // the order of the checks: the shape of the key first, then the aspect, then the value and the
  // setting. That is why mood:sad and Timing:slow, which had their own messages with the
  // multilinear story, are now both "Unknown aspect: mood".
  EXPECT_EQ(diag.lines, (Lines{
                            "Unknown aspect: mood",
                            "Unknown aspect: mood",
                            "Unknown aspect: mood",
                            "Unknown aspect: mood",
                            "Unknown aspect: weather",
                            "Invalid aspect setting: Aspect:mood",
                            "Invalid aspect setting: Aspect:mood:calm",
                            "Unknown aspect: mood",
                        }));
  EXPECT_TRUE(started->aspect_settings.changes.empty());
}

TEST(StartStory, PetriNetStoryAndItsRecord) {
  StoryFixture story;
  story.dir.write("tale.pk", kDialog);
  // The net is written as seven 32-bit words in the machine's own byte order, 28 bytes in all.
  const std::uint32_t words[] = {1, 1, 1, 1, 0, 1, 0};
  // The size is passed because the words contain zero bytes, at which a view made from the pointer
  // alone would end.
  story.dir.write("tale.net", std::string_view(reinterpret_cast<const char*>(words), sizeof words));
  story.dir.write("tale.names", "Later\n");
  CollectedDiagnostics diag;
  auto started = start_story(
      story.input({}, petri(story.dir.path() + "/tale.net", story.dir.path() + "/tale.names")),
      diag);
  ASSERT_TRUE(started) << started.error().message;
  const auto* engine = std::get_if<StartedEngine<PetriNetStory>>(&started->story);
  ASSERT_NE(engine, nullptr);
  EXPECT_EQ(engine->initial_record, std::string("\x01\0\0\0", 4) + std::string(8, '\0'));
  ASSERT_EQ(engine->event_dialogs.size(), 1u);
  // The names file ties the net's only event to the header "Later", the second in the dialog file.
  // So event 0 is spoken by Ben, and the unnamed "Start" gets no event.
  EXPECT_EQ(engine->event_dialogs.at(0).blocks.at(0).name, "Ben");
}

TEST(StartStory, CharacterDescriptions) {
  StoryFixture story;
  story.dir.write("tale.pk", kDialog);
  CollectedDiagnostics diag;
  // Only keys of exactly three parts, Character, a name and description, are descriptions. Those
  // with a part too many or too few are passed on as scene settings, where nothing accepts them.
  auto started = start_story(story.input({
                                 {"Character:Ann:description", "A sailor from the north."},
                                 {"Character:Ann:Ben:description", "Not a description"},
                                 {"Character:Ben:name", "Benjamin"},
                                 {"Character:Cy:description", ""},
                                 {"Character:description", "No name"},
                                 {"Character:Ann:description:long", "Too long"},
                             }),
                             diag);
  ASSERT_TRUE(started) << started.error().message;
  // Cy's empty description is kept as an entry and not treated as missing.
  EXPECT_EQ(started->characters,
            (CharacterDescriptions{{"Ann", "A sailor from the north."}, {"Cy", ""}}));
  EXPECT_EQ(diag.lines, (Lines{
                            "Setting not available: Character:Ann:Ben:description",
                            "Setting not available: Character:description",
                            "Setting not available: Character:Ann:description:long",
                        }));
  // A key of the same shape with another last part is still an ordinary scene setting, and reaches
  // the scene.
  EXPECT_EQ(started->scene.shown_name("Ben"), "Benjamin");
}

// The keys are given in an order different from that of the steps that read them, so the expected
// list shows the steps and not the input.
TEST(StartStory, WarningsInStepOrderAndLeftoverKeys) {
  StoryFixture story;
  story.dir.write("tale.pk", "Ann: Hi\n- Timing:fast 1\n");
  story.dir.write("box.layout", "## box\nwobble 1\ntext content\n");
  CollectedDiagnostics diag;
  auto started = start_story(story.input({
                                 {"Timing:letter", "0.1"},
                                 {"Style:menu-text", "fff"},
                                 {"Style:overlay", "#000"},
                                 {"Path:dialog-layout", "missing.layout"},
                                 {"User:letter-speed", "3..1"},
                                 {"Aspect:mood:calm:Timing:letter", "1"},
                                 {"Layer:Backdrop", "bg"},
                                 {"Wobble:amount", "3"},
                                 {"User:auto-speed", "1 2"},
                                 {"Size:size", "1280 720"},
                             }),
                             diag);
  ASSERT_TRUE(started) << started.error().message;
  const std::string layout = story.dir.path() + "/missing.layout";
  EXPECT_EQ(diag.lines,
            (Lines{
                "Setting not available: Timing:fast",  // while loading the dialogs
                "Unknown aspect: mood",
                "Unknown style setting: menu-text (menu colors moved to Color:menu-*)",
                "Invalid style color for overlay: #000",
                "Invalid range for letter-speed: 3..1",
                "Failed to open dialog layout " + layout + ": No such file or directory",
                "Setting not available: Wobble:amount",
            }));
  // A layout file that cannot be opened costs only the layout: the start succeeds with none.
  EXPECT_FALSE(started->dialog_layout);
  // The letter-speed row is dropped with its bad range, and only the valid auto-speed row is left.
  ASSERT_EQ(started->user_rows.size(), 1u);
  EXPECT_EQ(started->user_rows[0].kind, UserSettingKind::auto_speed);
  EXPECT_EQ(started->settings.window_width(), 1280u);
  // A single Layer key replaces the two default objects; it does not add to them.
  ASSERT_EQ(started->registry.objects().size(), 1u);
  EXPECT_EQ(started->registry.objects()[0], (SceneObject{"Backdrop", "bg"}));
  EXPECT_EQ(started->scene.timing(Timing::letter, ""), 0.1f);
}

TEST(StartStory, DialogLayoutIsRead) {
  StoryFixture story;
  story.dir.write("tale.pk", kDialog);
  story.dir.mkdir("ui");
  // The last line has no value and an unknown name, to show that one bad line does not spoil the
  // element read before it.
  story.dir.write("ui/box.layout", "# Box\n## text\nfill $box-fill\nwobble\n");
  CollectedDiagnostics diag;
  auto started = start_story(story.input({{"Path:dialog-layout", "ui/box.layout"}}), diag);
  ASSERT_TRUE(started) << started.error().message;
  ASSERT_TRUE(started->dialog_layout);
  ASSERT_EQ(started->dialog_layout->elements.size(), 1u);
  // The dollar sign marks a reference to a named colour and is not stored with the name.
  EXPECT_EQ(started->dialog_layout->elements[0].fill, "box-fill");
  EXPECT_EQ(diag.lines, Lines{"Unknown layout property: wobble"});
}

// An unknown name is only warned about, but a known setting with a value that cannot be parsed
// ends the start with that parser's message.
TEST(StartStory, MalformedSceneValuesStopTheStart) {
  MultilinearFixture story;
  struct Case {
    std::vector<std::pair<std::string, std::string>> keys;
    std::string message;
    Lines warnings;
  };
  // The warnings show how far each start came. In the first row the bad aspect value stops it
  // before the styles are read, so Style:x is not reported. In the second the style warning is
  // already out when the colour fails, and the leftover key Wobble is not reached.
  const Case cases[] = {
      {{{"Aspect:mood:calm:Timing:letter", "slow"}, {"Style:x", "fff"}},
       "Parsing timing parameter failed: slow",
       {}},
      {{{"Style:x", "fff"}, {"Color:background", "zz"}, {"Wobble", "1"}},
       "Color 'zz' does not exist",
       {"Unknown style setting: x (menu colors moved to Color:menu-*)"}},
  };
  for (const auto& c : cases) {
    CollectedDiagnostics diag;
    const auto started = start_story(story.input(c.keys, story.variant()), diag);
    ASSERT_FALSE(started) << c.message;
    EXPECT_EQ(started.error().message, c.message);
    // Warnings gathered before the failure stay with the caller, who can still show them beside
    // the error.
    EXPECT_EQ(diag.lines, c.warnings);
  }
}

}  // namespace
}  // namespace quillon
