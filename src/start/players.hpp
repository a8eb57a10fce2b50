// The player of each story kind, compiled once in players.cpp: a file that makes or drives a
// player includes this header and uses those instantiations instead of compiling its own.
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
