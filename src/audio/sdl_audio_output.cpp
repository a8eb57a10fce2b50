// The one file that talks to the audio device.
#include <SDL.h>
#ifndef __EMSCRIPTEN__  // the browser plays through Web Audio
#include <alsa/asoundlib.h>
#endif

#include <algorithm>
#include <array>
#include <atomic>
#include <cstddef>
#include <cstring>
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

static_assert(kSpeechOutputRate == kSampleRate, "speech is mixed at the output's rate");

// The ambient channel's samples are mixed in this many at a time.
constexpr int kAmbientChunk = 256;
// After this many silent buffers in a row (about half a second) the device's thread rests.
constexpr int kSilentBuffersBeforeRest = 43;
// A resting thread looks up this often (and writes one buffer of silence): the library closes
// the device, at its own shutdown too, only once the thread is out of our callback, so a
// program that ends with its window gone may take this much longer to exit.
constexpr Uint32 kRestMilliseconds = 250;

// The drivers that call the callback from a thread of the sound server's client library, which
// must not be held up; the others call it from a thread of the audio library's own.
bool callback_may_wait(const char* driver) {
  return driver != nullptr && std::strcmp(driver, "pipewire") != 0 &&
         std::strcmp(driver, "jack") != 0;
}

class SdlAudioOutput final : public SoundOutput {
 public:
  static std::unique_ptr<SoundOutput> open(Diagnostics& diagnostics);

  ~SdlAudioOutput() override {
    // A resting thread is woken first: closing waits until the callback has returned.
    closing_.store(true);
    if (wake_ != nullptr) SDL_SemPost(wake_);
    // Closing the device stops its thread, so nothing reads the mixer or the stream after it.
    if (device_ != 0) SDL_CloseAudioDevice(device_);
    if (wake_ != nullptr) SDL_DestroySemaphore(wake_);
    if (ambient_ != nullptr) SDL_FreeAudioStream(ambient_);
    if (opened_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  SdlAudioOutput(const SdlAudioOutput&) = delete;
  SdlAudioOutput& operator=(const SdlAudioOutput&) = delete;

  // A full hand-over ring means the device has stopped pulling; the sound is skipped then.
  void play(InterfaceSound sound) override {
    mixer_.add(interface_sound_sources(sound));
    wake();
  }
  void set_volume(float gain) override { mixer_.set_volume(gain); }
  std::size_t queue_speech(std::span<const float> samples) override {
    const std::size_t taken = mixer_.speech().write(samples);
    if (taken > 0) wake();
    return taken;
  }
  void cut_speech() override { mixer_.speech().cut(); }
  std::size_t speech_queued() const override { return mixer_.speech().pending(); }

 private:
  SdlAudioOutput() = default;

  // One post is enough to wake a resting thread; more would only cut its next rests short.
  void wake() {
    if (wake_ != nullptr && SDL_SemValue(wake_) == 0) SDL_SemPost(wake_);
  }

  static void fill(void* userdata, Uint8* stream, int length) {
    auto& self = *static_cast<SdlAudioOutput*>(userdata);
    const std::span<float> out(reinterpret_cast<float*>(stream),
                               static_cast<std::size_t>(length) / sizeof(float));
    self.mixer_.mix(out);
    self.mix_ambient(out);
    if (self.wake_ != nullptr && self.silent()) {
      // The audio library's pause only writes silence in place of the callback's, waking its
      // thread as often as before: the thread waits here instead, for the next sound.
      if (++self.silent_buffers_ < kSilentBuffersBeforeRest || self.closing_.load()) return;
      if (SDL_SemWaitTimeout(self.wake_, kRestMilliseconds) == 0 && !self.closing_.load()) {
        // Woken by a sound: it starts in this buffer, not after one more of silence.
        self.mixer_.mix(out);
        self.mix_ambient(out);
      }
    }
    if (!self.silent()) self.silent_buffers_ = 0;
  }

  // Audio thread: nothing plays, nothing waits to start.
  bool silent() const {
    return mixer_.active_voices() == 0 && !mixer_.has_pending() &&
           SDL_AudioStreamAvailable(ambient_) == 0;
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
  // Posted by play(); null where the callback must not wait (see callback_may_wait).
  SDL_sem* wake_ = nullptr;
  std::atomic<bool> closing_{false};
  int silent_buffers_ = 0;  // audio thread only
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
  if (callback_may_wait(SDL_GetCurrentAudioDriver())) {
    // Without a semaphore the thread simply never rests.
    output->wake_ = SDL_CreateSemaphore(0);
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
