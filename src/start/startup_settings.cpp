/*
 * Takes the start-up keys out of a ConfigMap and fills a StartupSettings from them. A missing key
 * leaves the default, either the member's own or, for the paths, one derived from the main file or
 * the base directory. Given paths are joined to the base directory, while defaults are used as
 * they are. Nothing here reports a problem: a size that cannot be parsed falls back silently.
 */
#include "start/startup_settings.hpp"

#include "util/numbers.hpp"
#include "util/paths.hpp"
#include "util/unicode.hpp"

namespace quillon {
namespace {

// The joined value of a path key, or the fallback when the key is absent.
std::string path_or(ConfigMap& config, std::string_view key, std::string_view base_dir,
                    std::string fallback) {
  const auto value = config.take(key);
  return value ? join_path(base_dir, *value) : std::move(fallback);
}

}  // namespace

SceneSize parse_scene_size(std::string_view text) {
  std::array<std::optional<std::uint32_t>, 3> pieces;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    const std::size_t space = text.find(' ');
    // Without a further space, substr takes the rest of the text, so the last piece needs no case
    // of its own.
    pieces[i] = parse_u32(text.substr(0, space));
    if (space == std::string_view::npos) break;
    text.remove_prefix(space + 1);
  }
  // Width and height stand or fall together: "32 x 4" gives 16 9 120, while "32 18" gives 32 by 18
  // with scale 1, not 120.
  if (!pieces[0] || !pieces[1]) return SceneSize{};
  return SceneSize{*pieces[0], *pieces[1], pieces[2].value_or(1)};
}

StartupSettings read_startup_settings(ConfigMap& config, std::string_view main_path,
                                      std::string_view base_dir) {
  StartupSettings settings;
  settings.story_path =
      path_or(config, startup_key(StartupKey::story), base_dir, replace_extension(main_path, "pk"));
  settings.save_dir = path_or(config, startup_key(StartupKey::save), base_dir,
                              replace_extension(main_path, "saves"));
  settings.image_dir =
      path_or(config, startup_key(StartupKey::image), base_dir, std::string(base_dir));
  settings.user_settings_path = path_or(config, startup_key(StartupKey::user_settings), base_dir,
                                        replace_extension(main_path, "usr"));
  if (const auto size = config.take(startup_key(StartupKey::size))) {
    settings.size = parse_scene_size(*size);
  }
  for (std::size_t i = 0; i < kFontKeys.size(); ++i) {
    if (const auto font = config.take(kFontKeys[i])) settings.fonts[i] = join_path(base_dir, *font);
  }
  if (auto title = config.take(startup_key(StartupKey::title))) settings.title = std::move(*title);
  if (const auto size = config.take(startup_key(StartupKey::title_size))) {
    if (const auto factor = parse_f32(*size)) settings.title_size = *factor;
  }
  if (auto language = config.take(startup_key(StartupKey::language))) {
    const std::string_view trimmed = trim(*language);
    // A value with nothing left after trimming keeps the default, though its key is gone.
    if (!trimmed.empty()) settings.language = std::string(trimmed);
  }
  return settings;
}

}  // namespace quillon
