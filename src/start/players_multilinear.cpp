/*
 * Instantiates the multilinear player, which players.hpp declares as an extern template.
 */
#include "start/players.hpp"

namespace quillon {

template class Player<MultilinearStory>;

}  // namespace quillon
