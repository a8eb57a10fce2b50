// The one file that talks to the audio device.
#include <SDL.h>
#ifndef __EMSCRIPTEN__  // the browser plays through Web Audio
#include <alsa/asoundlib.h>
#endif

#include <algorithm>
#include <array>
#include <cstddef>
#include <memory>
#include <span>

#include "audio/audio_output.hpp"
#include "audio/interface_sounds.hpp"
#include "audio/mixer.hpp"

namespace quillon {
namespace {

// Only the program's own lines reach standard error: ALSA prints its failures itself (a
// machine without a sound card gets a screenful), and SDL logs from some audio drivers.
#ifndef __EMSCRIPTEN__
void ignore_alsa_error(const char*, int, const char*, int, const char*, ...) {}
#endif
void ignore_sdl_log(void*, int, SDL_LogPriority, const char*) {}

// The ambient channel's samples are mixed in this many at a time.
constexpr int kAmbientChunk = 256;

class SdlAudioOutput final : public SoundOutput {
 public:
  static std::unique_ptr<SoundOutput> open(Diagnostics& diagnostics);

  ~SdlAudioOutput() override {
    // Closing the device stops its thread, so nothing reads the mixer or the stream after it.
    if (device_ != 0) SDL_CloseAudioDevice(device_);
    if (ambient_ != nullptr) SDL_FreeAudioStream(ambient_);
    if (opened_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  SdlAudioOutput(const SdlAudioOutput&) = delete;
  SdlAudioOutput& operator=(const SdlAudioOutput&) = delete;

  // A full hand-over ring means the device has stopped pulling; the sound is skipped then.
  void play(InterfaceSound sound) override { mixer_.add(interface_sound_sources(sound)); }
  void set_volume(float gain) override { mixer_.set_volume(gain); }

 private:
  SdlAudioOutput() = default;

  static void fill(void* userdata, Uint8* stream, int length) {
    auto& self = *static_cast<SdlAudioOutput*>(userdata);
    const std::span<float> out(reinterpret_cast<float*>(stream),
                               static_cast<std::size_t>(length) / sizeof(float));
    self.mixer_.mix(out);
    self.mix_ambient(out);
  }

  // Whatever waits on the ambient queue, on top of the interface sounds and at their volume.
  void mix_ambient(std::span<float> out) {
    const float volume = mixer_.volume();
    std::size_t at = 0;
    while (at < out.size() && SDL_AudioStreamAvailable(ambient_) > 0) {
      const int wanted = static_cast<int>(
          std::min<std::size_t>(out.size() - at, ambient_chunk_.size()) * sizeof(float));
      const int got = SDL_AudioStreamGet(ambient_, ambient_chunk_.data(), wanted);
      if (got <= 0) break;
      for (int i = 0; i < got / static_cast<int>(sizeof(float)); ++i, ++at) {
        out[at] =
            std::clamp(out[at] + volume * ambient_chunk_[static_cast<std::size_t>(i)], -1.0f, 1.0f);
      }
    }
  }

  Mixer mixer_;
  SDL_AudioDeviceID device_ = 0;
  SDL_AudioStream* ambient_ = nullptr;
  // Whether the audio subsystem is released with the output. After a failed open it is not:
  // shutting down SDL's ALSA driver waits up to 100 ms for its device-watching thread, which
  // would hold up the first frame on every machine without a sound card. The subsystem then
  // stays up, idle, until SDL is shut down at the end of the run.
  bool opened_ = false;
  std::array<float, kAmbientChunk> ambient_chunk_{};
};

std::unique_ptr<SoundOutput> SdlAudioOutput::open(Diagnostics& diagnostics) {
#ifndef __EMSCRIPTEN__
  snd_lib_error_set_handler(ignore_alsa_error);
#endif
  SDL_LogSetOutputFunction(ignore_sdl_log, nullptr);
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    diagnostics.report("Audio initialization error: {}", SDL_GetError());
    return nullptr;
  }
  // From here on the destructor undoes whatever was opened.
  std::unique_ptr<SdlAudioOutput> output(new SdlAudioOutput());

  SDL_AudioSpec wanted{};
  wanted.freq = static_cast<int>(kSampleRate);
  wanted.format = AUDIO_F32SYS;
  wanted.channels = 1;
  wanted.samples = 512;  // about 12 ms: a key's sound follows the key closely
  wanted.callback = &SdlAudioOutput::fill;
  wanted.userdata = output.get();
  SDL_AudioSpec obtained{};
  // No changes allowed: SDL converts our format to whatever the device uses.
  output->device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
  if (output->device_ == 0) {
    diagnostics.report("Audio initialization error: {}", SDL_GetError());
    return nullptr;
  }
  // The ambient channel: a playback queue in the same format, mixed into the same output.
  output->ambient_ = SDL_NewAudioStream(AUDIO_F32SYS, 1, static_cast<int>(kSampleRate),
                                        AUDIO_F32SYS, 1, static_cast<int>(kSampleRate));
  if (output->ambient_ == nullptr) {
    diagnostics.report("Ambient sink error: {}", SDL_GetError());
    return nullptr;
  }
  SDL_PauseAudioDevice(output->device_, 0);
  output->opened_ = true;
  return output;
}

}  // namespace

std::unique_ptr<SoundOutput> open_audio_output(Diagnostics& diagnostics) {
  return SdlAudioOutput::open(diagnostics);
}

}  // namespace quillon
