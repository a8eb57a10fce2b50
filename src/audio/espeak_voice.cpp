// The one file that talks to the speech library. It is loaded with dlopen when self-voicing is
// first turned on, so that a machine without it still runs the program (silently, after saying
// why); its header only gives the types of what is looked up.
#include <dlfcn.h>
#include <espeak-ng/espeak_ng.h>
#include <espeak-ng/speak_lib.h>
#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <optional>
#include <string>

#include "audio/speech_voice.hpp"

namespace quillon {
namespace {

// The library's entry points, looked up by name.
struct EspeakApi {
  decltype(&espeak_ng_InitializePath) initialize_path = nullptr;
  decltype(&espeak_ng_Initialize) initialize = nullptr;
  decltype(&espeak_ng_InitializeOutput) initialize_output = nullptr;
  decltype(&espeak_ng_GetSampleRate) sample_rate = nullptr;
  decltype(&espeak_SetSynthCallback) set_callback = nullptr;
  decltype(&espeak_ng_SetVoiceByProperties) set_voice = nullptr;
  decltype(&espeak_ng_Synthesize) synthesize = nullptr;
  decltype(&espeak_ng_GetStatusCodeMessage) status_message = nullptr;
  decltype(&espeak_ng_ClearErrorContext) clear_error = nullptr;
};

template <typename F>
bool look_up(void* library, const char* name, F& function) {
  function = reinterpret_cast<F>(::dlsym(library, name));
  return function != nullptr;
}

std::string status_text(const EspeakApi& api, espeak_ng_STATUS status) {
  char text[256] = {};
  api.status_message(status, text, sizeof text);
  return text;
}

// The library's voices are named by lower-case tags ("pt-br").
std::string voice_tag(std::string_view language) {
  std::string tag(language);
  std::transform(tag.begin(), tag.end(), tag.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return tag;
}

// Where the samples of one synthesis go: the synthesis's user data, which the library hands
// back with every buffer.
struct Collector {
  std::vector<float>* samples = nullptr;
};

int collect(short* wave, int count, espeak_EVENT* events) {
  if (wave == nullptr || count <= 0 || events == nullptr) return 0;
  auto* collector = static_cast<Collector*>(events->user_data);
  if (collector == nullptr) return 0;
  for (int i = 0; i < count; ++i)
    collector->samples->push_back(static_cast<float>(wave[i]) / 32768.0f);
  return 0;  // go on
}

class EspeakVoice final : public SpeechVoice {
 public:
  EspeakVoice(const EspeakApi& api, std::uint32_t rate) : api_(api), rate_(rate) {}

  std::uint32_t sample_rate() const override { return rate_; }

  void synthesise(std::string_view text, std::vector<float>& samples) override {
    if (text.empty()) return;
    const std::string terminated(text);  // the library reads up to a NUL
    Collector collector{.samples = &samples};
    api_.synthesize(terminated.c_str(), terminated.size() + 1, 0, POS_CHARACTER, 0,
                    espeakCHARS_UTF8, nullptr, &collector);
  }

 private:
  EspeakApi api_;
  std::uint32_t rate_;
};

struct StartedLibrary {
  EspeakApi api;
  std::uint32_t rate = 0;
};

std::expected<StartedLibrary, std::string> start_library(const std::string& name) {
  void* library = ::dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) return std::unexpected(std::string(::dlerror()));
  StartedLibrary started;
  EspeakApi& api = started.api;
  if (!look_up(library, "espeak_ng_InitializePath", api.initialize_path) ||
      !look_up(library, "espeak_ng_Initialize", api.initialize) ||
      !look_up(library, "espeak_ng_InitializeOutput", api.initialize_output) ||
      !look_up(library, "espeak_ng_GetSampleRate", api.sample_rate) ||
      !look_up(library, "espeak_SetSynthCallback", api.set_callback) ||
      !look_up(library, "espeak_ng_SetVoiceByProperties", api.set_voice) ||
      !look_up(library, "espeak_ng_Synthesize", api.synthesize) ||
      !look_up(library, "espeak_ng_GetStatusCodeMessage", api.status_message) ||
      !look_up(library, "espeak_ng_ClearErrorContext", api.clear_error)) {
    const std::string error = ::dlerror();
    ::dlclose(library);
    return std::unexpected(fmt::format("{} is not the speech library ({})", name, error));
  }
  api.initialize_path(nullptr);  // the system's voice data
  espeak_ng_ERROR_CONTEXT context = nullptr;
  const espeak_ng_STATUS initialized = api.initialize(&context);
  api.clear_error(&context);
  if (initialized != ENS_OK) {
    return std::unexpected(fmt::format("no voice data ({})", status_text(api, initialized)));
  }
  // Synchronous: the samples come back inside each synthesis call, on the caller's thread, and
  // the library opens no audio device of its own.
  const espeak_ng_STATUS output = api.initialize_output(ENOUTPUT_MODE_SYNCHRONOUS, 0, nullptr);
  const int rate = api.sample_rate();
  if (output != ENS_OK || rate <= 0) {
    return std::unexpected(fmt::format("speech output ({})", status_text(api, output)));
  }
  api.set_callback(collect);
  started.rate = static_cast<std::uint32_t>(rate);
  return started;
}

}  // namespace

std::expected<std::unique_ptr<SpeechVoice>, std::string> open_speech_voice(
    const SpeechVoiceOptions& options) {
  // The library keeps one state per process, and it cannot be started a second time, nor
  // stopped and started again (its shutdown then waits forever): it is started once, on first
  // use, and stays for the run like the library's own state. A start that failed is tried again
  // the next time.
  static std::optional<std::pair<std::string, StartedLibrary>> started;
  if (!started || started->first != options.library) {
    auto library = start_library(options.library);
    if (!library) return std::unexpected(std::move(library).error());
    started.emplace(options.library, *library);
  }
  const EspeakApi& api = started->second.api;
  const std::string tag = voice_tag(options.language);
  espeak_VOICE wanted{};
  wanted.languages = tag.c_str();
  if (api.set_voice(&wanted) != ENS_OK) {
    return std::unexpected(fmt::format("no voice for language {}", options.language));
  }
  return std::make_unique<EspeakVoice>(api, started->second.rate);
}

}  // namespace quillon
