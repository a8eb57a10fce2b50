// What each interface sound is made of: the fixed sound descriptions the output plays for it.
#pragma once

#include <span>

#include "audio/interface_sound.hpp"
#include "audio/sound_source.hpp"

namespace quillon {

// The most sources one interface sound starts together.
inline constexpr std::size_t kMaxCueSources = 2;

// The sources of `sound`, all starting at the same moment (the save sound's second note is a
// delayed tone). The span points into a constant table.
std::span<const SoundSource> interface_sound_sources(InterfaceSound sound);

}  // namespace quillon
