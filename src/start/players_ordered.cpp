#include "start/players.hpp"

namespace quillon {

template class Player<OrderedStory>;

}  // namespace quillon
