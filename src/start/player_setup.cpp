/*
 * Gathers what a player needs from a started story, moving the larger parts out and copying the
 * settings, so story.settings stays intact for the caller.
 */
#include "start/player_setup.hpp"

#include <utility>

namespace quillon {

PlayerSetup take_player_setup(StartedStory& story) {
  PlayerSetup setup;
  setup.aspect_changes = std::move(story.aspect_settings.changes);
  // Has to run before the scene is moved on the next line, while the story still holds its
  // characters.
  setup.characters = story.scene.characters_with_configured_name();
  setup.scene = std::move(story.scene);
  setup.dialog_layout = std::move(story.dialog_layout);
  setup.descriptions = std::move(story.characters);
  setup.user_rows = std::move(story.user_rows);
  setup.user_settings_path = story.settings.user_settings_path;
  setup.style = story.style;
  setup.title = story.settings.title;
  setup.title_size = story.settings.title_size;
  setup.language = story.settings.language;
  setup.save_dir = story.settings.save_dir;
  setup.image_dir = story.settings.image_dir;
  setup.view_width = story.settings.logical_width();
  setup.view_height = story.settings.logical_height();
  return setup;
}

}  // namespace quillon
