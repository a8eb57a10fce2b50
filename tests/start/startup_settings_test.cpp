/*
 * Checks how the settings needed before the scene exists are read from the configuration, with
 * defaults made from the main file's path. Each test fills a ConfigMap, calls
 * read_startup_settings and looks at both the returned values and the map, because the call
 * removes the keys it takes and leaves the others for later steps. Values that cannot be parsed
 * fall back to defaults without an error.
 */
#include "start/startup_settings.hpp"

#include <gtest/gtest.h>

#include "support/config_text.hpp"

namespace quillon {
namespace {

TEST(StartupSettings, DefaultsComeFromTheMainFile) {
  ConfigMap config;
  config.insert("Timing:letter", "0.1");
  const StartupSettings settings =
      read_startup_settings(config, "stories/tale.qlx", "stories/data");
  // Story, saves and user settings sit beside the main file even though the base directory is
  // another; only the image directory defaults to the base.
  EXPECT_EQ(settings.story_path, "stories/tale.pk");
  EXPECT_EQ(settings.save_dir, "stories/tale.saves");
  EXPECT_EQ(settings.user_settings_path, "stories/tale.usr");
  EXPECT_EQ(settings.image_dir, "stories/data");
  EXPECT_EQ(settings.size, (SceneSize{16, 9, 120}));
  // The window is the logical size times the scale: 16 * 120 = 1920 wide and 9 * 120 = 1080 high.
  EXPECT_EQ(settings.window_width(), 1920u);
  EXPECT_EQ(settings.window_height(), 1080u);
  EXPECT_EQ(settings.logical_width(), 16.0f);
  EXPECT_EQ(settings.logical_height(), 9.0f);
  for (const auto& font : settings.fonts) EXPECT_FALSE(font.has_value());
  EXPECT_EQ(settings.title, "Quillon");
  EXPECT_EQ(settings.title_size, 1.2f);
  // The timing key is not a startup setting, so it must still be in the map.
  EXPECT_EQ(config.size(), 1u);
}

// Only a dot inside the last path component starts an extension, and only its last one counts; a
// leading dot belongs to the name. So "dir.v2/tale" gains ".pk" and "a/b.c.qlx" keeps "b.c".
TEST(StartupSettings, ExtensionReplacement) {
  const std::pair<const char*, const char*> cases[] = {
      {"tale.qlx", "tale.pk"},           {"tale", "tale.pk"},       {".hidden", ".hidden.pk"},
      {"dir.v2/tale", "dir.v2/tale.pk"}, {"a/b.c.qlx", "a/b.c.pk"},
  };
  for (const auto& [main, story] : cases) {
    ConfigMap config;
    EXPECT_EQ(read_startup_settings(config, main, "").story_path, story) << main;
  }
}

TEST(StartupSettings, GivenKeysAreJoinedAndTaken) {
  ConfigMap config = test_support::config_text(R"(
# Path
story dialogs
save /var/saves
image
user-settings me.usr
# Font
default serif.ttf
mono-bold-italic /fonts/mbi.ttf
# Title
title
size 2.5
language  fr-FR 
# Size
size 4 3 200
# Font
fancy x.ttf
)");
  const StartupSettings settings = read_startup_settings(config, "tale.qlx", "base");
  EXPECT_EQ(settings.story_path, "base/dialogs");
  EXPECT_EQ(settings.save_dir, "/var/saves");
  // A key with an empty value is still given: the image path becomes the base with a slash, and
  // the title below becomes empty instead of the default.
  EXPECT_EQ(settings.image_dir, "base/");
  EXPECT_EQ(settings.user_settings_path, "base/me.usr");
  EXPECT_EQ(settings.fonts[0], "base/serif.ttf");
  EXPECT_EQ(settings.fonts[7], "/fonts/mbi.ttf");
  for (std::size_t i = 1; i < 7; ++i) EXPECT_FALSE(settings.fonts[i]) << i;
  EXPECT_EQ(settings.title, "");
  EXPECT_EQ(settings.title_size, 2.5f);
  EXPECT_EQ(settings.language, "fr-FR");
  // From "4 3 200": 4 * 200 = 800 and 3 * 200 = 600.
  EXPECT_EQ(settings.window_width(), 800u);
  EXPECT_EQ(settings.window_height(), 600u);
  // Only the unknown font key is left for the scene settings.
  ASSERT_EQ(config.size(), 1u);
  EXPECT_TRUE(config.contains("Font:fancy"));
}

TEST(StartupSettings, SizeAndTitleSizeValues) {
  struct Case {
    const char* text;
    SceneSize size;
  };
  // The text is split at single spaces, so a doubled space yields an empty piece and a tab
  // separates nothing. A bad width or height discards the whole value for 16 9 120, whereas a
  // missing or bad scale only becomes 1. Pieces after the third are ignored. 4294967296 is one
  // more than 32 unsigned bits can hold.
  const Case cases[] = {
      {"1280 720", {1280, 720, 1}},
      {"4 3 200", {4, 3, 200}},
      {"16", {16, 9, 120}},
      {"16 x 9", {16, 9, 120}},
      {"16  9", {16, 9, 120}},  // the second piece is empty
      {"", {16, 9, 120}},
      {"+8 +6 +10", {8, 6, 10}},
      {"-8 6 10", {16, 9, 120}},
      {"8 6 ten", {8, 6, 1}},
      {"8 6 ", {8, 6, 1}},
      {"8 6 10 99 junk", {8, 6, 10}},
      {"4294967296 9", {16, 9, 120}},
      {"8\t6", {16, 9, 120}},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_scene_size(c.text), c.size) << c.text;

  for (const char* bad : {"big", "", "1.2.3"}) {
    ConfigMap config;
    config.insert("Title:size", bad);
    EXPECT_EQ(read_startup_settings(config, "t.qlx", "").title_size, 1.2f) << bad;
    // The key is taken even when its value is refused, so it does not turn up later as an unknown
    // setting.
    EXPECT_TRUE(config.empty());
  }
  // Without a language, or with an empty one, the story is in English.
  ConfigMap none;
  EXPECT_EQ(read_startup_settings(none, "t.qlx", "").language, "en");
  ConfigMap empty;
  empty.insert("Title:language", " ");
  // A blank value counts as empty, which for the language means the default, unlike the title.
  EXPECT_EQ(read_startup_settings(empty, "t.qlx", "").language, "en");
  EXPECT_TRUE(empty.empty());
}

}  // namespace
}  // namespace quillon
