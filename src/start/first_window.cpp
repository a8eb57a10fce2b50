/*
 * Derives the window's options from the start-up settings, and the paths of the first screen's
 * pictures from the started story.
 */
#include "start/first_window.hpp"

#include <cstddef>

#include "scene/scene_drawing.hpp"

namespace quillon {

ShellOptions window_options(const StartupSettings& settings) {
  ShellOptions options;
  options.width = settings.window_width();
  options.height = settings.window_height();
  // The options set the number of slots, so settings.fonts must have at least as many.
  for (std::size_t slot = 0; slot < options.font_paths.size(); ++slot) {
    options.font_paths[slot] = settings.fonts[slot];
  }
  return options;
}

std::vector<std::string> first_screen_image_files(const StartedStory& story) {
  const ImageCache files(story.settings.image_dir);
  std::vector<std::string> paths = scene_image_paths(story.scene, {});
  for (std::string& path : paths) path = files.file_path(path);
  return paths;
}

}  // namespace quillon
