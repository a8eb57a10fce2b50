/*
 * Follows a reader's settings from the author's configuration keys to a file on disk and back.
 * Rows are read from the "User:" keys first, a UserSettings is built on them, and the text of a
 * settings file is then fitted to the options those rows hold. Menu steps and switches change the
 * values, and file_text or save_user_settings turns them into lines that a later load must
 * understand. Problems arrive as collected message lines, compared word for word. Tests that touch
 * the disk work in a temporary directory.
 */
#include "player/user_settings/user_settings.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>

#include "support/fifo_writer.hpp"
#include "support/temp_dir.hpp"
#include "util/files.hpp"

namespace quillon {
namespace {

// Builds settings the way the player gets them, from configuration pairs through the row reader.
// Pairs go in one by one, so of two with the same key the first stays. With null messages the
// reader's complaints are dropped, so a test that expects a refusal has to pass a vector.
UserSettings settings_from(std::initializer_list<std::pair<const char*, const char*>> keys,
                           std::vector<std::string>* messages = nullptr) {
  ConfigMap config;
  for (const auto& [key, value] : keys) config.insert(key, value);
  CollectedDiagnostics diag;
  // The rows must be read before the messages are copied, because reading them is what fills diag.
  UserSettings settings(read_user_setting_rows(config, diag));
  if (messages) *messages = diag.lines;
  return settings;
}

// Compares the stored bytes instead of using ==, so 0 and -0 count as different and a NaN equals a
// NaN with the same bits. The round-trip test needs this to prove that not even the last bit
// changes in the file.
bool same_bits(float a, float b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

TEST(UserSettingRows, ReadingAndMessages) {
  ConfigMap config;
  // Presets may be separated by any run of spaces and tabs: this text must give exactly 0.5, 1, 2
  // and 4, with no empty entries between them.
  config.insert("User:letter-speed", "0.5  1\t 2   4");
  config.insert("Timing:letter", "0.05");
  config.insert("User:reading-speed", "1 2");
  // The text is split at the two dots and the halves are not trimmed. The lower half is "0.5 "
  // with its space, which does not read as a number, and the message below keeps that space.
  config.insert("User:line-speed", "0.5 .. 3");
  config.insert("User:select-speed", "1..x");
  config.insert("User:auto-speed", "1 two");
  config.insert("User:show-controls", "");
  // Dropped on insertion since auto-speed already has a value. That is why the reader complains
  // about "1 two" and no auto-speed row appears, although this range would be valid.
  config.insert("User:auto-speed", "0.5..3");
  config.insert("User:line-speed", "3..1");  // same key: the first stays
  CollectedDiagnostics diag;
  const auto rows = read_user_setting_rows(config, diag);
  // Messages come in the order the keys were inserted, one for each refused key. A refused key
  // does not stop the reading of those after it.
  EXPECT_EQ(diag.lines, (std::vector<std::string>{
                            "Unknown user setting: reading-speed",
                            "Invalid range min for line-speed: 0.5 ",
                            "Invalid range max for select-speed: x",
                            "Invalid presets for auto-speed: 1 two",
                            "Empty presets for show-controls",
                        }));
  ASSERT_EQ(rows.size(), 1u);
  // The last field is the current value. It starts at 1 whatever the options are; here 1 happens
  // to be one of the presets.
  EXPECT_EQ(rows[0], (UserSettingRow{UserSettingKind::letter_speed, Presets{{0.5f, 1, 2, 4}}, 1}));
  // Reading takes the "User:" keys out of the configuration, the refused ones too, and leaves
  // other keys such as "Timing:letter" in place.
  EXPECT_EQ(config.keys_with_prefix("User:").size(), 0u);
  EXPECT_TRUE(config.contains("Timing:letter"));
}

TEST(UserSettingRows, UnusableRangesAndPresetsAreRefused) {
  struct Case {
    const char* value;
    const char* message;  // empty: accepted
  };
  // A range needs two numbers with min not above max, so 1..1 passes and 3..1 does not. The split
  // is at the first pair of dots: 1..2..3 gives min 1 and the unreadable max "2..3". Infinities
  // are allowed both as bounds and as presets, while a nan is refused in either place.
  const Case cases[] = {
      {"3..1", "Invalid range for letter-speed: 3..1"},
      {"nan..1", "Invalid range for letter-speed: nan..1"},
      {"0..NaN", "Invalid range for letter-speed: 0..NaN"},
      {"1..1", ""},
      {"-inf..inf", ""},
      {"1..2..3", "Invalid range max for letter-speed: 2..3"},
      {"..2", "Invalid range min for letter-speed: "},
      // A nan preset would become the speed that every timing is divided by.
      {"1 nan 2", "Invalid presets for letter-speed: 1 nan 2"},
      {"-NaN", "Invalid presets for letter-speed: -NaN"},
      {"inf -inf 0", ""},
  };
  for (const auto& c : cases) {
    std::vector<std::string> messages;
    // With a single key the outcome is either one row and no message, or one message and no row.
    // The two branches below check both halves of that.
    const auto settings = settings_from({{"User:letter-speed", c.value}}, &messages);
    if (*c.message == '\0') {
      EXPECT_TRUE(messages.empty()) << c.value;
      EXPECT_EQ(settings.rows().size(), 1u) << c.value;
    } else {
      EXPECT_EQ(messages, std::vector<std::string>{c.message}) << c.value;
      EXPECT_TRUE(settings.rows().empty()) << c.value;
    }
  }
}

TEST(UserSettings, ValueOfAKind) {
  // The second pair never reaches the row reader, so its unreadable "x" does no harm and the range
  // 0..5 holds.
  auto settings = settings_from({{"User:line-speed", "0..5"}, {"User:line-speed", "x"}});
  // A kind without a row still has a value to ask for: the neutral speed 1.
  EXPECT_EQ(settings.value(UserSettingKind::letter_speed), 1.0f);
  settings.apply_file_text("line-speed 4\n");
  EXPECT_EQ(settings.value(UserSettingKind::line_speed), 4.0f);
  // Only the first row of a kind counts and takes the file's value.
  ConfigMap config;
  config.insert("User:auto-speed", "1 2 3");
  config.insert("User:a", "1");
  CollectedDiagnostics diag;
  auto rows = read_user_setting_rows(config, diag);
  // Added by hand because a ConfigMap keeps one value for a key, so it cannot yield two rows of
  // one kind.
  rows.push_back(UserSettingRow{UserSettingKind::auto_speed, Range{0, 10}, 1});
  UserSettings two(std::move(rows));
  two.apply_file_text("auto-speed 7");
  // 7 goes to the nearest preset of the first row, which is 3. The second row's range 0..10 could
  // hold 7 exactly, yet it stays at 1, which shows that the file's line is given to the first
  // match alone.
  EXPECT_EQ(two.value(UserSettingKind::auto_speed), 3.0f);
  EXPECT_EQ(two.rows()[1].value, 1.0f);
}

TEST(UserSettingsFile, LoadRules) {
  struct Case {
    const char* file;
    float letter;  // presets 0.5 1 2 4
    float line;    // range 0.5..3
    bool controls;
  };
  // A preset row takes the nearest preset: 1.7 is 0.7 away from 1 and 0.3 from 2, so it becomes 2.
  // A range row clamps: 10 becomes 3 and -2 becomes 0.5. A line that cannot be read or names no
  // known setting is skipped by itself, and the lines around it still count.
  const Case cases[] = {
      {"letter-speed 1.7\n", 2, 1, true},
      {"letter-speed 1.5\n", 1, 1, true},  // equally near 1 and 2: the earlier
      {"letter-speed 100\nline-speed 10\n", 4, 3, true},
      {"line-speed -2\n", 1, 0.5f, true},
      {"line-speed 2.25\r\n", 1, 2.25f, true},
      {"letter-speed  2\n", 1, 1, true},  // the value text starts with a space
      {"letter-speed\t2\n", 1, 1, true},  // only U+0020 separates
      {"  line-speed 2 \t\n", 1, 2, true},
      {"line-speed 2\nline-speed 1.5\n", 1, 1.5f, true},  // later lines win
      {"line-speed 2x\nspeed 3\nline-speed\n", 1, 1, true},
      {"show-controls 0.4\n", 1, 1, false},
      {"show-controls 0.5\n", 1, 1, false},
      {"show-controls 0.6\n", 1, 1, true},
      {"show-controls 0\nshow-controls 1\n", 1, 1, true},
      {"line-speed nan\n", 1, 1, true},                // a nan speed would stall every timing
      {"line-speed 2\nline-speed nan\n", 1, 2, true},  // ... so the earlier line stays
      {"show-controls 1\nshow-controls nan\n", 1, 1, false},  // nan is not above 0.5
      {"line-speed 2\n\xff\xfe 9\nletter-speed 4\n", 4, 2, true},
      {"\xEF\xBB\xBFline-speed 2\n", 1, 2, true},  // an editor's byte-order mark is skipped
  };
  for (const auto& c : cases) {
    // Built anew for each case, since applying text only changes what its lines name and values
    // from an earlier case would otherwise remain. There is no show-controls row, so the third
    // column tests the flag alone.
    auto settings =
        settings_from({{"User:letter-speed", "0.5 1 2 4"}, {"User:line-speed", "0.5..3"}});
    settings.apply_file_text(c.file);
    EXPECT_EQ(settings.value(UserSettingKind::letter_speed), c.letter) << c.file;
    EXPECT_EQ(settings.value(UserSettingKind::line_speed), c.line) << c.file;
    EXPECT_EQ(settings.show_controls(), c.controls) << c.file;
  }
}

TEST(UserSettingsFile, HiddenControlsStayHiddenWhateverTheRowsOptions) {
  // A show-controls row whose options hold no 0 (or nothing at or below 0.5) must not turn the
  // reader's choice around: its saved line follows the flag's line and sets the flag again.
  for (const char* options : {"5 7", "0.6..1"}) {
    // Fitted like other values, the saved 0 would become the preset 5 in the first case and the
    // bound 0.6 in the second. Both are above 0.5 and would show the controls again.
    auto settings = settings_from({{"User:show-controls", options}});
    settings.apply_file_text("show-controls 0\n");
    EXPECT_FALSE(settings.show_controls()) << options;
    // The row holds 0 although its options do not offer it, because it mirrors the flag and is not
    // fitted to the options.
    EXPECT_EQ(settings.value(UserSettingKind::show_controls), 0.0f) << options;
    // Each round loads what the round before would have saved. The second one catches a value that
    // survives one save and load but is changed by the next.
    for (int restart = 0; restart < 2; ++restart) {
      auto next = settings_from({{"User:show-controls", options}});
      next.apply_file_text(settings.file_text());
      EXPECT_FALSE(next.show_controls()) << options << " after restart " << restart;
      settings = next;
    }
    // The opposite direction has to survive as well: once shown again, the controls stay shown
    // after a reload with the same options.
    settings.toggle_show_controls();
    auto shown = settings_from({{"User:show-controls", options}});
    shown.apply_file_text(settings.file_text());
    EXPECT_TRUE(shown.show_controls()) << options;
  }
}

TEST(UserSettingsFile, MissingFileKeepsDefaults) {
  test_support::TempDir dir;
  auto settings = settings_from({{"User:letter-speed", "1 2"}});
  load_user_settings(settings, dir.path() + "/none.usr");
  load_user_settings(settings, dir.path());  // a directory reads as nothing
  // A device has no end: it is not read (nor ever replaced by a save).
  const std::string device = dir.path() + "/zero.usr";
  // The link has an ordinary settings name but leads to a device. What counts is the target, so a
  // check of the path's own name or of the link itself would not be enough.
  ASSERT_EQ(::symlink("/dev/zero", device.c_str()), 0);
  load_user_settings(settings, device);
  load_user_settings(settings, "/dev/urandom");
  EXPECT_EQ(settings.value(UserSettingKind::letter_speed), 1.0f);
  EXPECT_TRUE(settings.show_controls());
  CollectedDiagnostics diag;
  // The same device must be refused as a place to save, with the usual message, and not be swapped
  // for a regular file.
  EXPECT_FALSE(save_user_settings(settings, device, diag));
  EXPECT_EQ(diag.lines, std::vector<std::string>{"Failed to save user settings to " + device});
}

// A settings file is a few lines: a stream in its place is read no further than its bound and
// then counts as unreadable, so the defaults stay.
TEST(UserSettingsFile, AnEndlessStreamIsNotRead) {
  test_support::TempDir dir;
  auto settings = settings_from({{"User:letter-speed", "1 2"}});
  const std::string fifo = dir.path() + "/story.usr";
  // Every line the writer repeats is a valid setting. Had the part read before the bound been
  // applied, the value would be 2, so the 1 below proves that an overlong file is dropped whole.
  test_support::FifoWriter writer(fifo, "letter-speed 2\n", test_support::FifoRepeat::forever);
  ASSERT_TRUE(writer.ready());
  load_user_settings(settings, fifo);
  EXPECT_EQ(settings.value(UserSettingKind::letter_speed), 1.0f);
  // The writer can be ahead of the reader by what the pipe buffers, so the count is compared with
  // four times the bound and not with the bound itself.
  EXPECT_LT(writer.written(), 4 * kMaxUserSettingsFileBytes);
}

TEST(UserSettingsFile, SaveRightAfterStart) {
  test_support::TempDir dir;
  const auto settings = settings_from({{"User:letter-speed", "2 4 8"},
                                       {"User:auto-speed", "0.5..3"},
                                       {"User:show-controls", "0 1"}});
  const std::string path = dir.path() + "/tale.usr";
  CollectedDiagnostics diag;
  ASSERT_TRUE(save_user_settings(settings, path, diag));
  // The flag's line comes first and the rows follow in their own order, which gives show-controls
  // twice when it has a row. The letter speed is written as 1 although 2 4 8 does not offer it: a
  // starting value is not fitted to the presets.
  EXPECT_EQ(read_file(path).value(),
            "show-controls 1\nletter-speed 1\nauto-speed 1\nshow-controls 1\n");
  EXPECT_TRUE(diag.lines.empty());
}

TEST(UserSettingsFile, SavedDecimalsHaveNoExponent) {
  auto settings = settings_from({{"User:letter-speed", "0..1000000"},
                                 {"User:line-speed", "0..1000000"},
                                 {"User:select-speed", "0.5 2.5"},
                                 {"User:auto-speed", "0..9"}});
  // The values cover both ends of the decimal form: 0.0001 and 1e5 must come out as plain digits,
  // the latter as 100000. 2.4 is 0.1 away from the preset 2.5 and 1.9 away from 0.5, so 2.5 is
  // what gets saved.
  settings.apply_file_text(
      "letter-speed 0.0001\nline-speed 1e5\nselect-speed 2.4\nauto-speed 1.1\nshow-controls 0\n");
  EXPECT_EQ(settings.file_text(),
            "show-controls 0\nletter-speed 0.0001\nline-speed 100000\nselect-speed 2.5\n"
            "auto-speed 1.1\n");
}

TEST(UserSettingsFile, RoundTripAfterRepeatedSteps) {
  test_support::TempDir dir;
  const std::string path = dir.path() + "/tale.usr";
  // The list can be used for both settings objects because the array behind it lives as long as
  // this variable.
  const std::initializer_list<std::pair<const char*, const char*>> keys = {
      {"User:letter-speed", "0..10"}, {"User:line-speed", "0.1..5"}};
  auto settings = settings_from(keys);
  // Seven additions of 0.1 to a float pile up rounding errors, so the first row ends close to 1.7
  // but not on it. That makes it a hard value to write and read back.
  for (int i = 0; i < 7; ++i) settings.increase();
  settings.select_next();
  // Thirteen steps down from 1 would pass below zero, so the second row runs into its lower bound
  // and must end on exactly 0.1.
  for (int i = 0; i < 13; ++i) settings.decrease();
  settings.toggle_show_controls();
  CollectedDiagnostics diag;
  ASSERT_TRUE(save_user_settings(settings, path, diag));

  auto reloaded = settings_from(keys);
  load_user_settings(reloaded, path);
  // The saved decimals need enough digits to give back the very same float; a shorter, rounded
  // text would fail here.
  for (std::size_t i = 0; i < settings.rows().size(); ++i) {
    EXPECT_TRUE(same_bits(reloaded.rows()[i].value, settings.rows()[i].value))
        << reloaded.rows()[i].value << " vs " << settings.rows()[i].value;
  }
  EXPECT_FALSE(reloaded.show_controls());
  // The steps landed off the decimal values, and that is what was written.
  EXPECT_NE(settings.rows()[0].value, 1.7f);
  EXPECT_EQ(settings.rows()[1].value, 0.1f);
}

TEST(UserSettingsFile, SaveReplacesTheOldFileWhole) {
  test_support::TempDir dir;
  const std::string path = dir.write("tale.usr", "show-controls 1\nletter-speed 3\nline-speed 2\n");
  auto settings = settings_from({{"User:letter-speed", "1..5"}});
  load_user_settings(settings, path);
  settings.increase();
  CollectedDiagnostics diag;
  ASSERT_TRUE(save_user_settings(settings, path, diag));
  // The old line-speed line is gone because these settings have no such row. A save writes its own
  // lines only and merges nothing from the file it replaces.
  EXPECT_EQ(read_file(path).value(), "show-controls 1\nletter-speed 3.1\n");
  const auto entries = list_directory(dir.path()).value();
  ASSERT_EQ(entries.size(), 1u);  // no temporary file left behind
  EXPECT_EQ(entries[0].name, "tale.usr");
}

TEST(UserSettingsFile, SaveFailureReportsAndWritesNothing) {
  test_support::TempDir dir;
  const std::string path = dir.path() + "/missing/tale.usr";
  const auto settings = settings_from({{"User:letter-speed", "1 2"}});
  CollectedDiagnostics diag;
  EXPECT_FALSE(save_user_settings(settings, path, diag));
  EXPECT_EQ(diag.lines, std::vector<std::string>{"Failed to save user settings to " + path});
  // The parent directory is not created for the sake of the save; its absence is simply a failure.
  EXPECT_FALSE(std::filesystem::exists(dir.path() + "/missing"));
}

// The settings path comes from the story: a file there is replaced only when it reads as a
// settings file; any other is reported and left byte for byte.
TEST(UserSettingsFile, OnlyASettingsFileIsReplaced) {
  test_support::TempDir dir;
  const auto settings = settings_from({{"User:letter-speed", "1 2"}});
  const std::string saved = "show-controls 1\nletter-speed 1\n";
  const std::string own_file = dir.write("real/tale.usr", "show-controls 0\n");
  const std::string linked = dir.path() + "/linked.usr";
  ASSERT_EQ(::symlink(own_file.c_str(), linked.c_str()), 0);
  const std::string foreign = dir.write("real/.profile", "export PATH=$HOME/bin:$PATH\n");
  const std::string link_to_foreign = dir.path() + "/foreign.usr";
  ASSERT_EQ(::symlink(foreign.c_str(), link_to_foreign.c_str()), 0);
  // Each line is a valid setting, so length alone can be the reason for refusal. At 15 bytes a
  // line, the loop stops after 69906 lines with 1048590 bytes, just past 1 MiB.
  std::string long_settings;
  while (long_settings.size() <= (1 << 20)) long_settings += "letter-speed 1\n";
  // A file qualifies when its lines, apart from blank ones, each hold a name, a space and a
  // number. The name need not be a known one: other-name with -1e3 passes, while "localhost" is no
  // number and spoils its file. One bad line is enough, even after good ones.
  const struct {
    const char* what;
    std::string path;
    std::string before;  // empty: no file
    bool replaced;
  } cases[] = {
      {"missing", dir.path() + "/new.usr", "", true},
      {"empty", dir.write("empty.usr", ""), "", true},
      {"settings, blank lines and CRLF",
       dir.write("crlf.usr", "show-controls 0\r\n\r\n  letter-speed 2  \nother-name -1e3\n"), "",
       true},
      {"linked settings", linked, "", true},
      {"a line that is no setting", dir.write("hosts.usr", "127.0.0.1 localhost\n"),
       "127.0.0.1 localhost\n", false},
      {"a line without a space", dir.write("passwd.usr", "show-controls 1\nroot:x:0:0::/root\n"),
       "show-controls 1\nroot:x:0:0::/root\n", false},
      {"not UTF-8", dir.write("blob.usr", "letter-speed 1\n\xff\xfe 1\n"),
       "letter-speed 1\n\xff\xfe 1\n", false},
      {"link to another file", link_to_foreign, "export PATH=$HOME/bin:$PATH\n", false},
      {"longer than a settings file", dir.write("long.usr", long_settings), long_settings, false},
  };
  for (const auto& c : cases) {
    CollectedDiagnostics diag;
    EXPECT_EQ(save_user_settings(settings, c.path, diag), c.replaced) << c.what;
    if (c.replaced) {
      // The result is compared with the full expected text, so leftovers from a longer old file
      // would show up.
      EXPECT_EQ(read_file(c.path).value(), saved) << c.what;
      EXPECT_TRUE(diag.lines.empty()) << c.what;
    } else {
      // The limit is raised to 2 MiB so that the long case, slightly over 1 MiB, can be read back
      // and compared in full.
      EXPECT_EQ(read_file(c.path, ReadLimit{.max_bytes = 2 << 20}).value(), c.before) << c.what;
      EXPECT_EQ(diag.lines, std::vector<std::string>{"Failed to save user settings to " + c.path})
          << c.what;
    }
  }
  // Saving through a link writes to the file it leads to and keeps the link. Replacing the path
  // itself would leave a regular file here and the old text in the real one.
  EXPECT_TRUE(std::filesystem::is_symlink(linked));
  EXPECT_EQ(read_file(own_file).value(), saved);
}

TEST(UserSettingsMenu, RangeSteps) {
  auto settings = settings_from({{"User:letter-speed", "0.5..3"}});
  settings.apply_file_text("letter-speed 0.5");
  // 0.5 less a step of 0.1 would be 0.4, below the range, so the value is held at the bound.
  settings.decrease();
  EXPECT_EQ(settings.value(UserSettingKind::letter_speed), 0.5f);
  settings.apply_file_text("letter-speed 1");
  for (int i = 0; i < 3; ++i) settings.increase();
  // Three additions of 0.1 need not give the float nearest to 1.3, hence the tolerance. The bounds
  // are assigned and not summed up, so they are compared exactly.
  EXPECT_NEAR(settings.value(UserSettingKind::letter_speed), 1.3f, 1e-5f);
  // About 17 of these steps reach 3; the rest must leave it there.
  for (int i = 0; i < 30; ++i) settings.increase();
  EXPECT_EQ(settings.value(UserSettingKind::letter_speed), 3.0f);

  // A step that gives no number lands on the bound.
  auto wide = settings_from({{"User:line-speed", "-inf..inf"}});
  wide.apply_file_text("line-speed inf");
  wide.decrease();  // inf - 0.1 is inf: not below -inf, stays
  EXPECT_EQ(wide.value(UserSettingKind::line_speed), std::numeric_limits<float>::infinity());
}

TEST(UserSettingsMenu, PresetSteps) {
  auto settings = settings_from({{"User:letter-speed", "2 4 8"}});
  settings.decrease();  // 1 matches no preset: nothing happens
  EXPECT_EQ(settings.value(UserSettingKind::letter_speed), 1.0f);
  settings.increase();  // as if it were the first preset: the second
  EXPECT_EQ(settings.value(UserSettingKind::letter_speed), 4.0f);
  // The first of these two steps goes from 4 to 8, the second finds no further preset and stays.
  // Presets do not wrap round at either end, unlike the row selection.
  settings.increase();
  settings.increase();
  EXPECT_EQ(settings.value(UserSettingKind::letter_speed), 8.0f);
  settings.decrease();
  settings.decrease();
  settings.decrease();
  EXPECT_EQ(settings.value(UserSettingKind::letter_speed), 2.0f);

  auto single = settings_from({{"User:letter-speed", "3"}});
  // The value 1 matches no preset and is treated as the first, and there is no second to go to. So
  // it stays 1 and does not jump to 3.
  single.increase();
  EXPECT_EQ(single.value(UserSettingKind::letter_speed), 1.0f);
}

TEST(UserSettingsMenu, ShowControlsRowAndSelection) {
  auto settings = settings_from(
      {{"User:letter-speed", "1 2"}, {"User:show-controls", "0 1"}, {"User:auto-speed", "1..2"}});
  // Selection starts at row 0 and wraps: one back gives row 2, and the two steps forward after it
  // pass row 0 and end on row 1, the show-controls row.
  settings.select_previous();
  EXPECT_EQ(settings.selected(), 2u);
  settings.select_next();
  settings.select_next();
  EXPECT_EQ(settings.selected(), 1u);
  // Stepping the show-controls row changes the flag itself. Flag and row must agree after a menu
  // step, after the shortcut and after a load, or the two lines in the file would contradict each
  // other.
  settings.decrease();
  EXPECT_FALSE(settings.show_controls());
  EXPECT_EQ(settings.value(UserSettingKind::show_controls), 0.0f);
  settings.increase();
  EXPECT_TRUE(settings.show_controls());
  EXPECT_EQ(settings.value(UserSettingKind::show_controls), 1.0f);
  settings.toggle_show_controls();
  EXPECT_EQ(settings.file_text(),
            "show-controls 0\nletter-speed 1\nshow-controls 0\nauto-speed 1\n");

  // The file's show-controls line sets the flag, and the row mirrors it.
  settings.apply_file_text("show-controls 0.6\n");
  EXPECT_TRUE(settings.show_controls());
  // The row shows 1 and not the 0.6 from the file, as it takes the flag's state and not the number
  // that set it.
  EXPECT_EQ(settings.value(UserSettingKind::show_controls), 1.0f);

  UserSettings none;
  // With no rows there is nothing to select or to step, so these calls must leave the index at 0
  // and touch no row.
  none.select_next();
  none.increase();
  none.decrease();
  EXPECT_EQ(none.selected(), 0u);
  none.toggle_show_controls();  // the shortcut works without rows
  EXPECT_FALSE(none.show_controls());
  EXPECT_EQ(none.file_text(), "show-controls 0\n");
}

// The full screen and the mute are the reader's own switches: read from their lines, written
// after every line the file has always had, and only when on, so the file of a reader who never
// switches them keeps its bytes.
TEST(UserSettingsFile, FullscreenAndMuteLinesFollowTheRows) {
  test_support::TempDir dir;
  const std::initializer_list<std::pair<const char*, const char*>> keys = {
      {"User:letter-speed", "1 2"}, {"User:sound-volume", "0..1"}, {"User:show-controls", "0 1"}};
  // The switches stand before and between the rows here, since their place matters only when
  // writing. The line for colour belongs to no setting and is gone after the save.
  const std::string path = dir.write(
      "tale.usr",
      "mute 1\nshow-controls 0\nletter-speed 2\nfullscreen 0.6\nsound-volume 0.4\ncolour 3\n");
  auto settings = settings_from(keys);
  load_user_settings(settings, path);
  EXPECT_TRUE(settings.fullscreen());
  EXPECT_TRUE(settings.muted());
  EXPECT_FALSE(settings.show_controls());
  EXPECT_EQ(settings.value(UserSettingKind::letter_speed), 2.0f);
  EXPECT_EQ(settings.value(UserSettingKind::sound_volume), 0.4f);
  // Answers from the path alone, without any rows or a UserSettings object, and must agree with
  // what a full load finds.
  EXPECT_TRUE(fullscreen_in_user_settings(path));

  CollectedDiagnostics diag;
  ASSERT_TRUE(save_user_settings(settings, path, diag));
  const std::string rows = "show-controls 0\nletter-speed 2\nsound-volume 0.4\nshow-controls 0\n";
  EXPECT_EQ(read_file(path).value(), rows + "fullscreen 1\nmute 1\n");
  auto reloaded = settings_from(keys);
  load_user_settings(reloaded, path);
  EXPECT_TRUE(reloaded.fullscreen());
  EXPECT_TRUE(reloaded.muted());

  // Switching off removes the line and does not write a 0. An absent line therefore has to mean
  // off when the file is read.
  settings.set_fullscreen(false);
  ASSERT_TRUE(save_user_settings(settings, path, diag));
  EXPECT_EQ(read_file(path).value(), rows + "mute 1\n");
  EXPECT_FALSE(fullscreen_in_user_settings(path));
  settings.set_muted(false);
  ASSERT_TRUE(save_user_settings(settings, path, diag));
  EXPECT_EQ(read_file(path).value(), rows);

  // Later lines win, as for the rows; at 0.5 and below a switch is off.
  settings.apply_file_text("fullscreen 1\nmute 1\nfullscreen 0.5\nmute x\n");
  // The later 0.5 overrides the 1 and is not above 0.5, so full screen is off. The unreadable
  // "mute x" is skipped and leaves the earlier 1 in force.
  EXPECT_FALSE(settings.fullscreen());
  EXPECT_TRUE(settings.muted());
  EXPECT_FALSE(fullscreen_in_user_settings(dir.path() + "/missing.usr"));
  EXPECT_TRUE(diag.lines.empty());
}

// Self-voicing, the text scale and high contrast follow the same rule: lines after the standard
// ones, written only when switched on (or the scale is not 100 %), so the standard lines keep
// their bytes.
TEST(UserSettingsFile, AccessibilityLinesFollowTheStandardOnes) {
  test_support::TempDir dir;
  const std::initializer_list<std::pair<const char*, const char*>> keys = {
      {"User:letter-speed", "1 2"}, {"User:show-controls", "0 1"}};
  const std::string standard = "show-controls 1\nletter-speed 1\nshow-controls 1\n";
  auto settings = settings_from(keys);
  EXPECT_EQ(settings.file_text(), standard);

  // The order here differs on purpose from the order written below: output order is fixed and does
  // not follow the input. The switch at 0.9 is saved as 1, while the scale keeps its factor, 1.2
  // for 120 percent.
  settings.apply_file_text("text-scale 1.2\nhigh-contrast 1\nself-voicing 0.9\nmute 1\n");
  EXPECT_TRUE(settings.self_voicing());
  EXPECT_TRUE(settings.high_contrast());
  EXPECT_EQ(settings.text_scale_percent(), 120);
  EXPECT_EQ(settings.file_text(),
            standard + "mute 1\nself-voicing 1\ntext-scale 1.2\nhigh-contrast 1\n");
  const std::string path = dir.path() + "/tale.usr";
  CollectedDiagnostics diag;
  ASSERT_TRUE(save_user_settings(settings, path, diag));
  auto reloaded = settings_from(keys);
  load_user_settings(reloaded, path);
  // Comparing the whole text covers the rows and each switch at once.
  EXPECT_EQ(reloaded.file_text(), settings.file_text());

  settings.set_muted(false);
  settings.set_self_voicing(false);
  settings.set_high_contrast(false);
  settings.reset_text_scale();
  EXPECT_EQ(settings.file_text(), standard);
  EXPECT_TRUE(diag.lines.empty());
}

TEST(UserSettings, TextScaleStepsByTenWithinHalfAndDouble) {
  struct Case {
    const char* line;
    int percent;
  };
  // A factor from the file goes to the nearest step within the bounds; one that does not read
  // is skipped.
  const Case cases[] = {{"text-scale 1.5", 150}, {"text-scale 1.24", 120}, {"text-scale 1.26", 130},
                        {"text-scale 9", 200},   {"text-scale 0.1", 50},   {"text-scale -3", 50},
                        {"text-scale nan", 100}, {"text-scale x", 100},    {"text-scale inf", 200}};
  for (const auto& c : cases) {
    // A fresh object for each line, so a skipped factor shows as the starting 100 and not as the
    // result of the case before. An infinite factor is not skipped like nan: it is clamped to 200.
    UserSettings settings;
    settings.apply_file_text(c.line);
    EXPECT_EQ(settings.text_scale_percent(), c.percent) << c.line;
  }
  UserSettings settings;
  int steps = 0;
  while (settings.step_text_scale(+1)) ++steps;
  // From 100 to 200 in tens makes ten steps. The call returns false once the bound stops it, which
  // is also what ends the loop above.
  EXPECT_EQ(steps, 10);
  EXPECT_EQ(settings.text_scale_percent(), 200);
  EXPECT_FALSE(settings.step_text_scale(+1));
  // Fifteen steps of ten lead from 200 exactly to 50, the lower bound.
  for (int i = 0; i < 15; ++i) settings.step_text_scale(-1);
  EXPECT_EQ(settings.text_scale_percent(), 50);
  EXPECT_EQ(settings.file_text(), "show-controls 1\ntext-scale 0.5\n");
  settings.reset_text_scale();
  EXPECT_EQ(settings.text_scale_percent(), 100);
}

TEST(UserSettings, SoundGainIsTheVolumeWithinSilenceAndFullOrNothingWhenMuted) {
  EXPECT_EQ(UserSettings().sound_gain(), 1.0f);  // an author who offers no volume: full
  struct Case {
    const char* options;
    const char* file;
    float gain;
  };
  // The value is first fitted to the author's options and only then limited to 0..1. With 0..2 the
  // row keeps 1.5 and the gain is 1; with the presets 0 0.5 1 the 0.6 becomes 0.5 and needs no
  // limit.
  const Case cases[] = {
      {"0..1", "sound-volume 0.25\n", 0.25f},
      {"0..1", "sound-volume 0\n", 0.0f},
      {"0 0.5 1", "sound-volume 0.6\n", 0.5f},
      {"0..2", "sound-volume 1.5\n", 1.0f},  // never louder than the sounds are made
      {"-1..1", "sound-volume -0.5\n", 0.0f},
      {"0..inf", "sound-volume 1e30\n", 1.0f},
  };
  for (const auto& c : cases) {
    auto settings = settings_from({{"User:sound-volume", c.options}});
    settings.apply_file_text(c.file);
    EXPECT_EQ(settings.sound_gain(), c.gain) << c.options << " " << c.file;
    // Mute is applied on top of the volume, so the gain is 0 whatever the row holds.
    settings.set_muted(true);
    EXPECT_EQ(settings.sound_gain(), 0.0f) << c.options;
  }
}

}  // namespace
}  // namespace quillon
