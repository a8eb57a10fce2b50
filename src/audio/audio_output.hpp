// Opening the system's default audio output for the interface sounds. The output mixes every
// sound it is given on the audio device's own thread; play() only hands the sound over.
#pragma once

#include <memory>

#include "audio/interface_sound.hpp"
#include "util/diagnostics.hpp"

namespace quillon {

// Opens the default output device (mono 32-bit float at 44 100 Hz, converted to the device's
// format by the audio library) and the ambient channel beside it. On failure reports
// "Audio initialization error: {}" or "Ambient sink error: {}" and returns null: the story
// then runs silent. Call from the main thread; the result is closed by destroying it.
std::unique_ptr<SoundOutput> open_audio_output(Diagnostics& diagnostics);

}  // namespace quillon
