#include "audio/audio_output.hpp"

#include <SDL.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

#include "support/audio_capture.hpp"
#include "support/temp_dir.hpp"

namespace quillon {
namespace {

// Sets an environment variable for one test (the audio library reads them when it opens) and
// restores the old value afterwards.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value != nullptr)
      ::setenv(name, value, 1);
    else
      ::unsetenv(name);
  }
  ~ScopedEnv() {
    if (old_)
      ::setenv(name_, old_->c_str(), 1);
    else
      ::unsetenv(name_);
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// Whatever reaches standard error (the file descriptor, so libraries writing to it directly are
// caught too) while `run` runs.
template <typename F>
std::string standard_error_of(const std::string& file, F run) {
  std::fflush(stderr);
  const int saved = ::dup(STDERR_FILENO);
  const int capture = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ::dup2(capture, STDERR_FILENO);
  ::close(capture);
  run();
  std::fflush(stderr);
  ::dup2(saved, STDERR_FILENO);
  ::close(saved);
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::uintmax_t file_size(const std::string& path) {
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(path, error);
  return error ? 0 : size;
}

// Every test opens the audio library afresh with the driver it names. A failed open leaves the
// audio subsystem up (it is released when SDL shuts down at the end of a run), so it is
// released here.
class AudioOutputTest : public ::testing::Test {
 protected:
  void SetUp() override { release_audio(); }
  void TearDown() override { release_audio(); }
  static void release_audio() {
    while (SDL_WasInit(SDL_INIT_AUDIO) != 0) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
};

TEST_F(AudioOutputTest, PlaysTheSaveSoundsTwoNotesOnTheDevice) {
  test_support::TempDir dir;
  const std::string capture = dir.path() + "/played.raw";
  ScopedEnv driver("SDL_AUDIODRIVER", "disk");
  ScopedEnv file("SDL_DISKAUDIOFILE", capture.c_str());
  ScopedEnv device("AUDIODEV", nullptr);
  CollectedDiagnostics diagnostics;
  std::unique_ptr<SoundOutput> output;
  const std::string err = standard_error_of(dir.path() + "/stderr", [&] {
    output = open_audio_output(diagnostics);
    if (output == nullptr) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    output->play(InterfaceSound::save);
    // The device writes in real time; wait until both notes and some silence are written
    // (the sound starts with the next buffer after the bytes already there).
    const auto written_before = file_size(capture);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (file_size(capture) < written_before + (9702 + 8192) * sizeof(float) &&
           std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    output.reset();
  });
  EXPECT_EQ(diagnostics.lines, std::vector<std::string>{});
  EXPECT_EQ(err, "");

  const std::vector<float> samples = test_support::read_float_samples(capture);
  const auto notes = test_support::find_notes(samples);
  ASSERT_EQ(notes.size(), 2u) << samples.size() << " samples captured";
  // Both notes start in the same mix, whatever the device's buffer size.
  EXPECT_EQ(notes[1].start - notes[0].start, 5292u);
  EXPECT_EQ(notes[0].size(), 4409u);  // the tone's first sample is 0
  EXPECT_EQ(notes[1].size(), 4409u);
  const std::span<const float> played(samples);
  EXPECT_NEAR(test_support::zero_crossing_frequency(played.subspan(notes[0].start, 441), 44100), 441,
              1.0);
  EXPECT_NEAR(test_support::zero_crossing_frequency(played.subspan(notes[1].start, 4409), 44100), 660,
              1.0);
}

struct FailingDevice {
  const char* name;
  const char* driver;
  const char* device;
};

// No sound at all, and exactly one line about it: neither the audio library nor ALSA adds
// their own (ALSA prints a page when asked for a card that is not there).
TEST_F(AudioOutputTest, ReportsAnOutputThatCannotBeOpenedInOneLine) {
  const FailingDevice cases[] = {
      {"unknown driver", "no-such-driver", nullptr},
      {"ALSA without the card", "alsa", "hw:99"},
  };
  for (const FailingDevice& c : cases) {
    SCOPED_TRACE(c.name);
    test_support::TempDir dir;
    ScopedEnv driver("SDL_AUDIODRIVER", c.driver);
    ScopedEnv device("AUDIODEV", c.device);
    CollectedDiagnostics diagnostics;
    std::unique_ptr<SoundOutput> output;
    const std::string err =
        standard_error_of(dir.path() + "/stderr", [&] { output = open_audio_output(diagnostics); });
    EXPECT_EQ(output, nullptr);
    ASSERT_EQ(diagnostics.lines.size(), 1u);
    EXPECT_TRUE(diagnostics.lines[0].starts_with("Audio initialization error: "))
        << diagnostics.lines[0];
    EXPECT_GT(diagnostics.lines[0].size(), std::string("Audio initialization error: ").size());
    EXPECT_EQ(err, "");
    release_audio();
  }
}

}  // namespace
}  // namespace quillon
