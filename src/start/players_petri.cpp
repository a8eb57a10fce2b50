/*
 * Instantiates the Petri net player, which players.hpp declares as an extern template.
 */
#include "start/players.hpp"

namespace quillon {

template class Player<PetriNetStory>;

}  // namespace quillon
