// The ten interface sounds the player plays by name, and the output it plays them through.
// The player only names a sound; what it sounds like and how it reaches the device is the
// audio module's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace quillon {

enum class InterfaceSound : std::uint8_t {
  navigate,     // a selection moves
  back,         // a menu or list is left with Escape
  pause_noise,  // the pause menu opens
  confirm,      // a pause-menu item, or New on the title screen
  load,         // after a load
  save,         // after a save (two notes)
  advance,      // a forward step while reading
  line,         // the reveal completes a line
  choose,       // a forward option is chosen
  return_back,  // a backward option is chosen
};
inline constexpr std::size_t kInterfaceSoundCount = 10;

// Where the player's sounds go. play() starts the sound at once, mixed with whatever plays,
// and returns without waiting for the device.
class SoundOutput {
 public:
  virtual ~SoundOutput() = default;
  virtual void play(InterfaceSound sound) = 0;
  // Every sound, playing or to come, is multiplied by `gain` (1 as made, 0 silent).
  virtual void set_volume(float gain) = 0;

  // The speech channel: mono samples at kSpeechOutputRate, played one after the other beside
  // the sounds and at their volume. Takes as many of `samples` as it has room for and returns
  // how many; the rest is for a later call.
  virtual std::size_t queue_speech(std::span<const float> samples) = 0;
  // Drops the speech queued and not yet played.
  virtual void cut_speech() = 0;
  // Speech samples queued and not yet played.
  virtual std::size_t speech_queued() const = 0;
};

// The rate of the speech channel's samples: the output's own.
inline constexpr std::uint32_t kSpeechOutputRate = 44100;

}  // namespace quillon
