// The three kinds share one unit: what they have in common is read and compiled once.
#include "start/players.hpp"

namespace quillon {

template class Player<OrderedStory>;
template class Player<PetriNetStory>;
template class Player<MultilinearStory>;

}  // namespace quillon
