/*
 * Checks how dialog text becomes keyed scripts: blocks of spoken lines, the settings changed
 * before each line, and the values stored for each changed key. The fixture's tests parse text
 * with one registry and one diagnostics list, then turn the resulting scripts into plain owning
 * structs so that whole results can be compared at once. Parsing adds names to the registry, so
 * parses within one test are not independent of each other. Tests outside the fixture cover
 * reading in pieces, stored values and error texts, and make what they need themselves.
 */
#include <gtest/gtest.h>

#include "dialog/dialog_loader.hpp"

namespace quillon {
namespace {

// A dialog as the tests write it: texts and setting keys instead of views and KeyIds.
using Keys = std::vector<SettingKey>;
// A spoken text with the keys changed in the gap before it. It owns its text and so does not
// depend on the script it was taken from.
struct Line {
  std::string text;
  Keys changes;
  friend bool operator==(const Line&, const Line&) = default;
};
// A speaker's lines in order. trailing_changes holds keys changed after the last line, where the
// block has no further line to carry them.
struct Block {
  std::string name;
  std::vector<Line> lines;
  Keys trailing_changes;
  friend bool operator==(const Block&, const Block&) = default;
};

// Ids are looked up in script, so set must come from that same script. The resulting keys keep the
// order of the set and can be compared across scripts, which bare ids cannot promise.
Keys keys_of(const DialogScript& script, ChangeSet set) {
  Keys keys;
  for (const KeyId id : set) keys.push_back(script.key(id));
  return keys;
}

std::vector<Block> blocks_of(const DialogScript& script) {
  std::vector<Block> blocks;
  for (const DialogBlock& block : script.blocks) {
    // The reference is good only until the next emplace_back, which may move the blocks; each pass
    // of the loop takes a new one.
    Block& out = blocks.emplace_back(
        Block{std::string(block.name), {}, keys_of(script, block.trailing_changes)});
    for (const DialogLine& line : block.lines) {
      out.lines.push_back(Line{std::string(line.text), keys_of(script, line.changes)});
    }
  }
  return blocks;
}

// Every value the dialog gives the key, as changes of that key.
std::vector<SettingChange> values_of(const DialogScript& script, const SettingKey& key) {
  std::vector<SettingChange> changes;
  // A key the dialog does not change has no entry and yields an empty list, so a test sees a
  // mismatch rather than a null dereference.
  if (const KeyChanges* entry = script.find(key)) {
    for (std::size_t n = 0; n < entry->values.size(); ++n) changes.push_back(entry->change(n));
  }
  return changes;
}

// GoogleTest builds a new fixture object for each test, so names registered by one test are not
// seen by the next.
class DialogParse : public ::testing::Test {
 protected:
  // Hero is the only scene object given here. That is why Object:Hero:hor resolves in these tests
  // while Object:Ghost:hor is reported as not available.
  SettingsRegistry registry{{SceneObject{"Hero", ""}}};
  CollectedDiagnostics diagnostics;

  std::expected<std::vector<KeyedDialog>, DialogError> parse(std::string_view text) {
    // The two names in braces start the key of each resulting dialog, ahead of its headers; the
    // path at the end appears in read error messages.
    return parse_dialog(text, {"dir", "file"}, registry, diagnostics, "dir/file.pk");
  }
  // The single dialog a text must yield.
  DialogScript only(std::string_view text) {
    auto dialogs = parse(text);
    EXPECT_TRUE(dialogs) << (dialogs ? "" : dialogs.error().message());
    // ASSERT macros need a function returning void, so a wrong count is recorded with ADD_FAILURE
    // and an empty script is returned. The test then goes on with that script.
    if (!dialogs || dialogs->size() != 1) {
      ADD_FAILURE() << "expected one dialog";
      return {};
    }
    return std::move(dialogs->front().script);
  }
  // The name must resolve in the registry as it stands at the call, because the result is
  // dereferenced without a check.
  SettingKey key(std::string_view name) { return *resolve_name(name, registry); }
};

TEST_F(DialogParse, WorkedExample) {
  // Registered before the parse so that the line "image hero" names an existing group, whose index
  // the expectation below looks up again.
  registry.add_group("hero");
  const auto dialogs = parse(
      "# Morning\n"
      "Ann: Good morning.\n"
      "- Object:\n"
      "  - Hero:\n"
      "    - image hero\n"
      "    - hor -0.3\n"
      "How did you sleep?\n"
      "- Timing:letter!\n"
      "\n"
      "Ben: Fine.\n");
  ASSERT_TRUE(dialogs) << dialogs.error().message();
  ASSERT_EQ(dialogs->size(), 1u);
  EXPECT_EQ(dialogs->front().key, (DialogKey{"dir", "file", "Morning"}));
  const DialogScript& script = dialogs->front().script;

  const SettingKey image = key("Object:Hero:image");
  const SettingKey hor = key("Object:Hero:hor");
  const SettingKey letter = key("Timing:letter");
  // Each two spaces of indentation go one group deeper, so "image" and "hor" become
  // Object:Hero:image and Object:Hero:hor, and both attach to the text that follows them.
  // Timing:letter comes after Ann's last text and the blank line closes her block, so it trails
  // there and does not reach Ben.
  const std::vector<Block> blocks{
      Block{"Ann", {Line{"Good morning.", {}}, Line{"How did you sleep?", {image, hor}}}, {letter}},
      Block{"Ben", {Line{"Fine.", {}}}, {}},
  };
  EXPECT_EQ(blocks_of(script), blocks);
  // One entry per key, in order of first change.
  ASSERT_EQ(script.changes.size(), 3u);
  EXPECT_EQ(*script.changes[0].key, image);
  EXPECT_EQ(*script.changes[1].key, hor);
  EXPECT_EQ(*script.changes[2].key, letter);
  EXPECT_EQ(values_of(script, image),
            (std::vector<SettingChange>{{image, SettingData{registry.find_group("hero")}}}));
  EXPECT_EQ(values_of(script, hor), (std::vector<SettingChange>{{hor, SettingData{-0.3f}}}));
  // The exclamation mark counts as a change with no value, so the list holds one unset entry and
  // is not empty.
  EXPECT_EQ(values_of(script, letter), std::vector<SettingChange>{unset(letter)});
  EXPECT_TRUE(diagnostics.lines.empty());
}

TEST_F(DialogParse, ErrorsWithTheirTexts) {
  struct Case {
    std::string_view text;
    std::string_view message;
  };
  // An indent that is not a multiple of two spaces is a format error; an even one deeper than the
  // open groups allow is a level error. With Timing open, two spaces would fit, three are
  // malformed and four are too deep. Duplicates are judged by resolved key within one gap between
  // texts, while the message quotes the later line's spelling with its groups joined on, as in
  // Character:Ann:Character:Ben:name.
  const Case cases[] = {
      {"Ann: hi\n- Object: Hero\n", "Colon parameters are not allowed to have a value supplied"},
      {"Ann: hi\n- Timing:letter! 0.1\n", "Default parameters cannot have a value supplied"},
      {"## Sub\nAnn: hi\n", "Subheader found without a matching header"},
      {"# A\n### C\n", "Subheader found without a matching header"},
      {"Ann: hi\n - Timing:letter 1\n", "Invalid dialog format"},
      {"Ann: hi\n- Timing:\n   - letter 1\n", "Invalid dialog format"},
      {"Ann: hi\n  - Timing:letter 1\n", "Invalid indentation level"},
      {"Ann: hi\n- Timing:\n    - letter 1\n", "Invalid indentation level"},
      // A text line closes the groups, so the next indented line is too deep.
      {"- Timing:\nAnn: hi\n  - letter 1\n", "Invalid indentation level"},
      {"Ann: hi\n- Timing:letter 1\n- Timing:letter 2\nmore\n",
       "Duplicate definition of change: Timing:letter"},
      {"Ann: hi\n- Timing:\n  - line 1\n- Timing:line 2\n",
       "Duplicate definition of change: Timing:line"},
      {"Ann: hi\n- Parameter:Number:x 1\n- Parameter:\n  - Number:x 2\n",
       "Duplicate definition of change: Parameter:Number:x"},
      // One key however its name is written: an inner Character form changes nothing.
      {"Ann: hi\n- Character:Ann:Character::Object:Hero:hor 1\n- Character:Ann:Object:Hero:hor 1\n",
       "Duplicate definition of change: Character:Ann:Object:Hero:hor"},
      {"Ann: hi\n- Character:Ann:name A\n- Character:\n  - Ann:\n    - Character:Ben:name B\n",
       "Duplicate definition of change: Character:Ann:Character:Ben:name"},
      {"Ann: hi\n- Parameter:Number:x wide\n", "Parsing custom float parameter failed: wide"},
      {"Ann: hi\n- Timing:letter slow\n", "Parsing timing parameter failed: slow"},
      {"Ann: hi\n- Color:background #000\n", "Color '#000' does not exist"},
      {"Ann: hi\n\xff\n",
       "Error while reading story file dir/file.pk: "
       "the text is not valid UTF-8"},
      // The first problem in file order decides.
      {"## Sub\n\xff\n", "Subheader found without a matching header"},
  };
  for (const Case& c : cases) {
    const auto result = parse(c.text);
    ASSERT_FALSE(result) << c.text;
    EXPECT_EQ(result.error().message(), c.message) << c.text;
  }
  // A bad scene value travels as a structured error beside the message, so its kind and the
  // rejected text can be checked directly.
  const auto bad_value = parse("- Layout:Main:hor x\n");
  ASSERT_FALSE(bad_value);
  EXPECT_TRUE(bad_value.error().is_setting_value_error());
  EXPECT_EQ(bad_value.error().value_error, (SceneValueError{SceneValueErrorKind::layout, "x", {}}));
}

// Names written differently that resolve to one key share its one list of values, in file
// order, and the change sets name that one entry.
TEST_F(DialogParse, OneKeyHasOneValueListWhateverItsName) {
  // Text lines split the changes into three gaps: 1 before "more", 2 and 4 before "end", and 3
  // after it. Ann's key appears once in each gap, so none of this is a duplicate. The inner Ben
  // has no effect, and the last value still goes to Ann.
  const DialogScript script = only(
      "Ann: hi\n"
      "- Character:Ann:Character::Object:Hero:hor 1\n"
      "more\n"
      "- Character:Ann:Object:Hero:hor 2\n"
      "- Object:Hero:hor 4\n"
      "end\n"
      "- Character:\n"
      "  - Ann:\n"
      "    - Character:Ben:Object:Hero:hor 3\n");
  const SettingKey ann = key("Character:Ann:Object:Hero:hor");
  const SettingKey plain = key("Object:Hero:hor");
  // The three spellings of Ann's key make one entry; the same setting without a character makes
  // the other.
  ASSERT_EQ(script.changes.size(), 2u);
  EXPECT_EQ(values_of(script, ann),
            (std::vector<SettingChange>{
                {ann, SettingData{1.0f}}, {ann, SettingData{2.0f}}, {ann, SettingData{3.0f}}}));
  EXPECT_EQ(values_of(script, plain), (std::vector<SettingChange>{{plain, SettingData{4.0f}}}));
  const std::vector<Block> blocks{
      Block{"Ann", {Line{"hi", {}}, Line{"more", {ann}}, Line{"end", {ann, plain}}}, {ann}},
  };
  EXPECT_EQ(blocks_of(script), blocks);
}

TEST_F(DialogParse, SectionAndParameterPathsAreBounded) {
  // Dialog keys repeat the open headers and full parameter names repeat the open groups, so
  // both are bounded; a path of 1024 bytes (names and colons) still fits.
  const std::string name(1023, 'a');
  // Both paths hit the limit exactly: 1023 bytes of header plus its colon, and the 17 bytes of
  // "Parameter:Number:" plus 1007 of name. The closing text line gives the change something to
  // attach to.
  const auto fits = parse(
      "# " + name + "\nAnn: hi\n- Parameter:Number:" + std::string(1024 - 17, 'n') + " 1\nmore\n");
  ASSERT_TRUE(fits) << fits.error().message();
  EXPECT_EQ(fits->front().key, (DialogKey{"dir", "file", name}));

  struct Case {
    std::string text;
    std::string_view message;
  };
  // Two of these fail only by their sum: 600 + 1 + 600 + 1 = 1202 for the headers, and 1000 + 1 +
  // 30 = 1031 for the group and the name inside it.
  const Case cases[] = {
      {"# " + std::string(1024, 'a') + "\nAnn: hi\n", "Section name longer than 1024 bytes"},
      {"# " + std::string(600, 'a') + "\n## " + std::string(600, 'b') + "\n",
       "Section name longer than 1024 bytes"},
      {"Ann: hi\n- " + std::string(1025, 'g') + "\n", "Parameter name longer than 1024 bytes"},
      {"Ann: hi\n- " + std::string(1000, 'g') + ":\n  - " + std::string(30, 'h') + "\n",
       "Parameter name longer than 1024 bytes"},
  };
  for (const Case& c : cases) {
    const auto result = parse(c.text);
    // Prints just the start of the text, since the whole would flood the output with a thousand
    // repeated letters.
    ASSERT_FALSE(result) << c.text.substr(0, 20);
    EXPECT_EQ(result.error().message(), c.message);
  }
}

TEST_F(DialogParse, LineKinds) {
  const DialogScript script = only(
      "Ann: Time: noon\n"
      " Ben: indented, so text\n"
      "\t- tab before the dash is text\n"
      "plain text\n"
      "Ben:\n"
      "  words  \n"
      ": no speaker\n");
  // A speaker's name must start at the first column and ends at the first colon, so "Time:" stays
  // in Ann's text and the indented "Ben:" is speech. A name with no text behind it takes the next
  // line as its first, and a line that starts with a colon opens a block with an empty name.
  const std::vector<Block> blocks{
      Block{"Ann",
            {Line{"Time: noon", {}}, Line{"Ben: indented, so text", {}},
             Line{"- tab before the dash is text", {}}, Line{"plain text", {}}},
            {}},
      Block{"Ben", {Line{"words", {}}}, {}},
      Block{"", {Line{"no speaker", {}}}, {}},
  };
  EXPECT_EQ(blocks_of(script), blocks);
}

TEST_F(DialogParse, ChangesPerGap) {
  // Once before each of two lines: two values in order, one key per line.
  const DialogScript twice = only(
      "Ann: one\n"
      "- Timing:letter 0.1\n"
      "two\n"
      "- Timing:\n"
      "  - letter 0.2\n"
      "three\n");
  const SettingKey letter = key("Timing:letter");
  ASSERT_EQ(twice.blocks.size(), 1u);
  // The sets name the key but not the value. Values are told apart by order: the first set that
  // names letter goes with 0.1, the second with 0.2.
  EXPECT_EQ(keys_of(twice, twice.blocks[0].lines[1].changes), Keys{letter});
  EXPECT_EQ(keys_of(twice, twice.blocks[0].lines[2].changes), Keys{letter});
  EXPECT_EQ(values_of(twice, letter),
            (std::vector<SettingChange>{{letter, SettingData{0.1f}}, {letter, SettingData{0.2f}}}));

  // Per-character keys are keys of their own.
  const DialogScript bound = only("- Timing:letter 1\n- Character:Ann:Timing:letter 2\nx\n");
  EXPECT_EQ(bound.blocks[0].lines[0].changes.size(), 2u);
}

TEST_F(DialogParse, CustomParameters) {
  // One name is registered beforehand and "fresh" is left to the parse, so the test covers a name
  // that is found as well as one that is added.
  registry.add_number_parameter("known");
  const auto dialogs = parse(
      "# One\n"
      "Ann: a\n"
      "- Parameter:Number:fresh 1\n"
      "- Parameter:\n"
      "  - Number:known 2\n"
      "  - Color:fresh ff0000\n"
      "- Character:Ann:Parameter:Number:fresh 3\n"
      "- Parameter:Size:fresh 4\n"
      "b\n"
      "- Parameter:Number:fresh!\n"
      "c\n"
      "# Two\n"
      "Ben: d\n"
      "- Parameter:Number:known 5\n"
      "e\n");
  ASSERT_TRUE(dialogs) << dialogs.error().message();
  ASSERT_EQ(dialogs->size(), 2u);
  // Parameter has no Size kind, so that line is reported and skipped, and the parse still
  // succeeds.
  EXPECT_EQ(diagnostics.lines,
            std::vector<std::string>{"Setting not available: Parameter:Size:fresh"});
  // Each name listed once, after the names the registry had.
  EXPECT_EQ(registry.number_parameters(), (std::vector<std::string>{"known", "fresh"}));
  // Numbers and colors are listed apart, so fresh can be in both without a clash.
  EXPECT_EQ(registry.color_parameters(), std::vector<std::string>{"fresh"});

  // Built by hand and not through key(), so the comparisons also fix what a resolved name must
  // equal. The second member is the character the setting is bound to, or nullopt for none.
  const SettingKey fresh{CustomNumberKey{"fresh"}, std::nullopt};
  const SettingKey known{CustomNumberKey{"known"}, std::nullopt};
  const SettingKey fresh_color{CustomColorKey{"fresh"}, std::nullopt};
  const SettingKey anns_fresh{CustomNumberKey{"fresh"}, "Ann"};
  const DialogScript& one = (*dialogs)[0].script;
  ASSERT_EQ(one.blocks.size(), 1u);
  ASSERT_EQ(one.blocks[0].lines.size(), 3u);
  // File order, whether a name was written in full or inside a group. The skipped Size line leaves
  // no key behind.
  EXPECT_EQ(keys_of(one, one.blocks[0].lines[1].changes),
            (Keys{fresh, known, fresh_color, anns_fresh}));
  EXPECT_EQ(keys_of(one, one.blocks[0].lines[2].changes), Keys{fresh});
  // The 3 given to Ann's fresh is absent here, because the character is part of the key.
  EXPECT_EQ(values_of(one, fresh),
            (std::vector<SettingChange>{{fresh, SettingData{1.0f}}, unset(fresh)}));
  EXPECT_EQ(values_of(one, fresh_color),
            (std::vector<SettingChange>{{fresh_color, SettingData{*parse_color("ff0000")}}}));
  const DialogScript& two = (*dialogs)[1].script;
  // Values belong to one dialog: the 2 that known received under "# One" does not show up under "#
  // Two", although both share the registry.
  EXPECT_EQ(values_of(two, known), (std::vector<SettingChange>{{known, SettingData{5.0f}}}));
}

// Files with more distinct names than a core's cache holds take another way through the
// tables (their slots are fetched a line ahead); what they load is the same.
TEST_F(DialogParse, ManyDistinctNames) {
  // Must be a multiple of 4 for the counts below: each of the four forms gets 5000 names, and
  // three of them resolve, which gives 15000 changed keys.
  constexpr int kNames = 20000;
  std::string text = "Ann: before\n";
  for (int i = 0; i < kNames; ++i) {
    const std::string n = std::to_string(i);
    // Cycling through the forms makes groups of different depth open and close all the way
    // through, instead of testing one form in a long run.
    switch (i % 4) {
      case 0:
        text += "- Parameter:Number:p" + n + " " + n + "\n";
        break;
      case 1:
        text += "- Parameter:\n  - Color:c" + n + " 0000ff\n";
        break;
      case 2:
        // The setting is the same each time; the character in front (C2, C6 and so on) makes each
        // key distinct. Without it, the second one in this single gap would be a duplicate.
        text += "- Character:\n  - C" + n + ":\n    - Timing:letter " + n + "\n";
        break;
      default:
        text += "- Missing:m" + n + " 1\n";
    }
  }
  text += "after\n";
  const DialogScript script = only(text);
  ASSERT_EQ(script.blocks.size(), 1u);
  ASSERT_EQ(script.blocks[0].lines.size(), 2u);
  const Keys changed = keys_of(script, script.blocks[0].lines[1].changes);
  ASSERT_EQ(changed.size(), std::size_t{kNames / 4 * 3});
  EXPECT_EQ(changed[0], (SettingKey{CustomNumberKey{"p0"}, std::nullopt}));
  EXPECT_EQ(changed[1], (SettingKey{CustomColorKey{"c1"}, std::nullopt}));
  EXPECT_EQ(changed[2], (SettingKey{TimingKey{Timing::letter}, "C2"}));
  // The last resolved name has number 19998, since 19999 falls to the Missing form and only leaves
  // a message.
  EXPECT_EQ(changed.back(),
            (SettingKey{TimingKey{Timing::letter}, "C" + std::to_string(kNames - 2)}));
  const SettingKey last{CustomNumberKey{"p" + std::to_string(kNames - 4)}, std::nullopt};
  // Braces around an int are accepted for a float here because 19996 is a constant that float
  // holds exactly.
  EXPECT_EQ(values_of(script, last),
            (std::vector<SettingChange>{{last, SettingData{float{kNames - 4}}}}));
  EXPECT_EQ(registry.number_parameters().size(), std::size_t{kNames / 4});
  EXPECT_EQ(registry.color_parameters().size(), std::size_t{kNames / 4});
  ASSERT_EQ(diagnostics.lines.size(), std::size_t{kNames / 4});
  EXPECT_EQ(diagnostics.lines.back(),
            "Setting not available: Missing:m" + std::to_string(kNames - 1));
}

TEST_F(DialogParse, TrailingChangesBeforeASpeakerOrAfterABlankLine) {
  const SettingKey line = key("Timing:line");
  const DialogScript before_speaker = only("Ann: hi\n- Timing:line 1\nBen: yo\n");
  ASSERT_EQ(before_speaker.blocks.size(), 2u);
  // A new speaker closes Ann's block, so the change stays with her and is not carried over to
  // Ben's first line.
  EXPECT_EQ(keys_of(before_speaker, before_speaker.blocks[0].trailing_changes), Keys{line});
  EXPECT_TRUE(before_speaker.blocks[1].trailing_changes.empty());

  const DialogScript after_blank = only("Ann: hi\n\n- Timing:line 1\nBen: yo\n");
  // Here the blank line has already closed Ann's block. The change can no longer trail there, so
  // it forms a block with no name and no lines.
  const std::vector<Block> blocks{
      Block{"Ann", {Line{"hi", {}}}, {}},
      Block{"", {}, {line}},
      Block{"Ben", {Line{"yo", {}}}, {}},
  };
  EXPECT_EQ(blocks_of(after_blank), blocks);

  // A speaker line with no text starts an empty block; the next line takes the changes.
  const DialogScript speaker_only = only("Ann:\n- Timing:line 1\nhello\n");
  // The opened block has no line yet, so the change waits for "hello" instead of trailing an empty
  // block.
  EXPECT_EQ(blocks_of(speaker_only),
            (std::vector<Block>{Block{"Ann", {Line{"hello", {line}}}, {}}}));
}

TEST_F(DialogParse, GroupsResetsAndUnknownNames) {
  const DialogScript script = only(
      "- Object:\n"
      "  - Hero:\n"
      "    - hor 1\n"
      "  - Ghost:\n"
      "    - hor 2\n"
      "- Layout:Main\n"  // a setting of its own, then extended one level down
      "  - width 3\n"
      "- -\n"
      "- Timing:view!\n"
      "- Sound:volume 3\n"
      "text\n");
  // Names are checked when a setting is complete, not when a group opens: Ghost is reported only
  // at its hor line. "Layout:Main" has no colon at its end and is reported as a setting itself,
  // yet still serves as the group for width. The line "- -" leaves neither a message nor a key.
  EXPECT_EQ(diagnostics.lines, (std::vector<std::string>{"Setting not available: Object:Ghost:hor",
                                                         "Setting not available: Layout:Main",
                                                         "Setting not available: Sound:volume"}));
  ASSERT_EQ(script.blocks.size(), 1u);
  const SettingKey width = key("Layout:Main:width");
  const SettingKey view = key("Timing:view");
  EXPECT_EQ(keys_of(script, script.blocks[0].lines[0].changes),
            (Keys{key("Object:Hero:hor"), width, view}));
  EXPECT_EQ(values_of(script, width), (std::vector<SettingChange>{{width, SettingData{3.0f}}}));
  // A reset needs no earlier value for the key; it is stored like any other change.
  EXPECT_EQ(values_of(script, view), std::vector<SettingChange>{unset(view)});
}

TEST_F(DialogParse, HeadersAndKeys) {
  const auto dialogs = parse(
      "Prologue: before any header\n"
      "# A\n"
      "Ann: a\n"
      "## B\n"
      "Ann: ab\n"
      "# C\n"
      "Ann: c\n"
      "#\n"
      "- Timing:letter 1\n"
      "#D   \n"
      "\n"
      "Ann: d\n");
  ASSERT_TRUE(dialogs);
  std::vector<DialogKey> keys;
  for (const KeyedDialog& dialog : *dialogs) keys.push_back(dialog.key);
  // The prologue gets only the file's own prefix. "# C" closes both A and B, and "#D" works
  // without a space and loses the blanks behind it. The bare "#" section holds a change but no
  // text, so it yields no dialog.
  EXPECT_EQ(keys, (std::vector<DialogKey>{{"dir", "file"},
                                          {"dir", "file", "A"},
                                          {"dir", "file", "A", "B"},
                                          {"dir", "file", "C"},
                                          {"dir", "file", "D"}}));
  EXPECT_EQ(dialogs->front().script.blocks[0].name, "Prologue");

  // Sections with only parameter lines, or nothing at all, add no dialog.
  const auto empty = parse("# Only changes\n- Timing:letter 1\n# Nothing\n\n");
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->empty());
}

TEST_F(DialogParse, LineEndsAndWhiteSpace) {
  // The bytes around "hi" are a no-break space and an em space in UTF-8, trimmed like plain
  // blanks. The second CRLF makes a blank line, which is why "next" falls into a nameless block,
  // and the last line counts without a line end.
  const DialogScript script = only("Ann:\xc2\xa0hi\xe2\x80\x83\r\n\r\n  next  \r\nBen: x");
  const std::vector<Block> blocks{
      Block{"Ann", {Line{"hi", {}}}, {}},
      Block{"", {Line{"next", {}}}, {}},
      Block{"Ben", {Line{"x", {}}}, {}},
  };
  EXPECT_EQ(blocks_of(script), blocks);
}

// Read in pieces that end anywhere (inside a CRLF, inside a character), a text gives what it
// gives read whole: the same dialogs, the same messages, the same first error.
TEST(DialogPieces, AnyPieceSizeParsesAsTheWholeText) {
  // The second text holds a duplicate before its bad byte, and the third has its bad byte before a
  // valid change, so the choice of first error is tested both ways. The first and last end without
  // a line break, the last one right after a three-byte character.
  const std::string_view texts[] = {
      "# Morning\r\nAnn:\xc2\xa0Good morning.\xe2\x80\x83\r\n- Timing:\r\n  - letter 0.5\r\n"
      "How did you sleep?\r\n- Sound:volume 1\r\n\r\n## Later\nBen: Fine.\n- Timing:letter!",
      "Ann: fine\n- Timing:letter 1\n- Timing:letter 2\nbad \xff text\n",
      "Ann: fine\nbad \xc3 text\n- Timing:letter 1\n",
      "Ann: no line end at all \xe2\x80\x83",
  };
  for (const std::string_view text : texts) {
    SettingsRegistry whole_registry;
    CollectedDiagnostics whole_diagnostics;
    const auto whole = parse_dialog(text, {"f"}, whole_registry, whole_diagnostics, "f.pk");
    // One byte at a time splits every CRLF and every longer character; 64 bytes take all texts but
    // the first in a single piece.
    for (const std::size_t piece : {1u, 2u, 3u, 7u, 64u}) {
      // New for each piece size, since names added by an earlier round would change what this one
      // starts from.
      SettingsRegistry registry;
      CollectedDiagnostics diagnostics;
      std::size_t at = 0;
      const ReadMore read_more = [&](std::string& buffer) -> std::expected<bool, DialogError> {
        // Once the text is used up, at equals its size. substr accepts that position and gives an
        // empty view, which is returned as false to signal the end.
        const std::string_view next = text.substr(at, piece);
        at += next.size();
        buffer += next;
        return !next.empty();
      };
      const auto pieces = parse_dialog_pieces(read_more, {"f"}, registry, diagnostics, "f.pk");
      ASSERT_EQ(pieces.has_value(), whole.has_value()) << text << " in pieces of " << piece;
      if (whole) {
        ASSERT_EQ(pieces->size(), whole->size());
        for (std::size_t d = 0; d < whole->size(); ++d) {
          EXPECT_EQ((*pieces)[d].key, (*whole)[d].key);
          EXPECT_EQ(blocks_of((*pieces)[d].script), blocks_of((*whole)[d].script));
          // blocks_of shows texts and keys but no values, so the scripts themselves are compared
          // as well.
          EXPECT_EQ((*pieces)[d].script, (*whole)[d].script);
        }
      } else {
        EXPECT_EQ(pieces.error(), whole.error()) << text << " in pieces of " << piece;
      }
      // Compared after failed parses too: what was reported before the error must not depend on
      // the piece size.
      EXPECT_EQ(diagnostics.lines, whole_diagnostics.lines);
    }
  }
}

// A reading error ends the parse with that error.
TEST(DialogPieces, AReadErrorEndsTheParse) {
  SettingsRegistry registry;
  CollectedDiagnostics diagnostics;
  bool first = true;
  const ReadMore read_more = [&](std::string& buffer) -> std::expected<bool, DialogError> {
    // The first call delivers a complete line and promises more, so the error strikes after usable
    // text. The parse must then return the error and not the dialog read so far.
    if (!first) {
      return std::unexpected(
          DialogError{DialogErrorKind::read_failed, "f.pk", "Input/output error", std::nullopt});
    }
    first = false;
    buffer += "Ann: one\n";
    return true;
  };
  const auto parsed = parse_dialog_pieces(read_more, {"f"}, registry, diagnostics, "f.pk");
  ASSERT_FALSE(parsed);
  EXPECT_EQ(parsed.error().message(), "Error while reading story file f.pk: Input/output error");
}

TEST(StoredValue, EveryAlternativeReadsBackAsStored) {
  const std::string text = "hero/smile.png";
  // An absent change and a change to "no group" or "no anchor" are different values and must stay
  // so. Index 0 and the empty string are there because they could easily be mistaken for nothing.
  const std::vector<std::optional<SettingData>> values{
      std::nullopt,
      SettingData{-0.25f},
      SettingData{Color{0x80ff0011}},
      SettingData{Position{-1.5f, 2.0f}},
      SettingData{std::optional<GroupIndex>{}},
      SettingData{std::optional<GroupIndex>{GroupIndex{7}}},
      SettingData{std::optional<AnchorIndex>{}},
      SettingData{std::optional<AnchorIndex>{AnchorIndex{0}}},
      SettingData{text},
      SettingData{std::string()},
  };
  for (const auto& value : values) {
    // The pointer leads to the same characters as the table's one non-empty string, and text
    // outlives the loop, so it stays good while values are read back.
    EXPECT_EQ(StoredValue::of(value, text.data()).value(), value);
  }
}

// Copies of a dialog share its storage, so their views stay good when the original is gone.
TEST_F(DialogParse, CopiesOutliveTheParsedDialogs) {
  std::optional<DialogScript> copy;
  {
    auto dialogs = parse("Ann: first line\n- Image:hero:smile hero/smile.png\nsecond line\n");
    ASSERT_TRUE(dialogs);
    ASSERT_EQ(dialogs->size(), 1u);
    // Copies, because front() is an lvalue. The original is destroyed at the closing brace, before
    // the checks below read any text.
    copy = dialogs->front().script;
  }
  EXPECT_EQ(
      blocks_of(*copy),
      (std::vector<Block>{Block{
          "Ann", {Line{"first line", {}}, Line{"second line", {key("Image:hero:smile")}}}, {}}}));
  // String values are covered as well as spoken text: the path must still be readable from the
  // copy.
  EXPECT_EQ(values_of(*copy, key("Image:hero:smile")),
            (std::vector<SettingChange>{
                {key("Image:hero:smile"), SettingData{std::string("hero/smile.png")}}}));
}

TEST(DialogError, EveryKindHasItsText) {
  // Each error gets a detail and a value error whether or not its kind uses them, so that no
  // message lacks something to fill in. The cast needs kinds numbered from 0 without gaps.
  for (std::size_t k = 0; k < kDialogErrorKindCount; ++k) {
    const DialogError error{static_cast<DialogErrorKind>(k), "a.pk", "detail",
                            SceneValueError{SceneValueErrorKind::color, "zz", {}}};
    const std::string message = error.message();
    EXPECT_FALSE(message.empty()) << k;
    EXPECT_EQ(message.find_first_of("{}"), std::string::npos) << message;
  }
}

}  // namespace
}  // namespace quillon
