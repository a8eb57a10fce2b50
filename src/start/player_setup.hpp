// The hand-off from the start-up to the player: everything a Player is made from besides its
// engine, taken out of the started story.
#pragma once

#include "player/player_base.hpp"
#include "start/startup.hpp"

namespace quillon {

// Moves the story's settings, scene, layout, characters and reader settings into a setup; the
// engine part of `story` is left for the caller.
PlayerSetup take_player_setup(StartedStory& story);

}  // namespace quillon
