// The player of each story kind. Each is compiled once, in a file of its own (players_*.cpp),
// so that a file that makes or drives a player only declares the instantiations it uses.
#pragma once

#include "player/player.hpp"
#include "story/multilinear/multilinear_story.hpp"
#include "story/ordered_story.hpp"
#include "story/petri/petri_story.hpp"

namespace quillon {

extern template class Player<OrderedStory>;
extern template class Player<PetriNetStory>;
extern template class Player<MultilinearStory>;

}  // namespace quillon
