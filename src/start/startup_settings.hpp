// Start-up settings: where the story's files are, the logical scene size and window scale, the
// fonts replacing the built-in ones, and the title. Taken out of the configuration first, before
// anything else of the start-up reads it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "config/config_map.hpp"

namespace quillon {

// W by H logical units, and S window pixels per unit.
struct SceneSize {
  std::uint32_t width = 16;
  std::uint32_t height = 9;
  std::uint32_t scale = 120;
  friend bool operator==(const SceneSize&, const SceneSize&) = default;
};

// Up to three unsigned integers separated by single spaces. A missing or bad width or height
// gives 16 9 120; a missing or bad scale gives 1; pieces after the third are ignored.
SceneSize parse_scene_size(std::string_view text);

// The keys of the start-up settings besides the Font: keys, in the order they are taken.
enum class StartupKey : std::uint8_t {
  story,
  save,
  image,
  user_settings,
  size,
  title,
  title_size,
  language,
};
inline constexpr std::array<std::string_view, 8> kStartupKeys{
    "Path:story", "Path:save",   "Path:image", "Path:user-settings",
    "Size:size",  "Title:title", "Title:size", "Title:language"};
constexpr std::string_view startup_key(StartupKey key) {
  return kStartupKeys[static_cast<std::size_t>(key)];
}

// The Font: key names in slot order: default regular, bold, italic, bold italic, then the same
// four of mono.
inline constexpr std::size_t kFontKeyCount = 8;
inline constexpr std::array<std::string_view, kFontKeyCount> kFontKeys{
    "Font:default", "Font:default-bold", "Font:default-italic", "Font:default-bold-italic",
    "Font:mono",    "Font:mono-bold",    "Font:mono-italic",    "Font:mono-bold-italic",
};

struct StartupSettings {
  std::string story_path;          // the dialog file or directory
  std::string save_dir;            // where the save files go
  std::string image_dir;           // scene image paths are resolved against it
  std::string user_settings_path;  // the user settings file
  SceneSize size;
  // Font files replacing the built-in font of each slot (kFontKeys order); none keeps it.
  std::array<std::optional<std::string>, kFontKeyCount> fonts;
  std::string title = "Quillon";  // empty shows no title
  float title_size = 1.2f;        // size factor of the title text
  std::string language = "en";    // the story's language, which self-voicing speaks in

  // The logical view size and the window's inner size in pixels.
  float logical_width() const { return static_cast<float>(size.width); }
  float logical_height() const { return static_cast<float>(size.height); }
  std::uint64_t window_width() const { return std::uint64_t{size.width} * size.scale; }
  std::uint64_t window_height() const { return std::uint64_t{size.height} * size.scale; }

  friend bool operator==(const StartupSettings&, const StartupSettings&) = default;
};

// Takes Path:story, Path:save, Path:image, Path:user-settings, Size:size, the eight Font: keys,
// Title:title, Title:size and Title:language, in that order. Paths given are joined to the base
// directory; the default file names come from the main file path with its extension replaced (pk,
// saves, usr), the default image directory is the base directory. A bad Title:size keeps 1.2
// silently; an empty Title:language keeps "en".
StartupSettings read_startup_settings(ConfigMap& config, std::string_view main_path,
                                      std::string_view base_dir);

}  // namespace quillon
