// Self-voicing heard through the built program: the sound it plays goes to a file through SDL's
// disk audio driver, and the capture is searched for speech (energy across the voice band,
// which the interface tones never have) where the reader turned it on, read on, and advanced.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "e2e/reader.hpp"
#include "e2e/window_process.hpp"
#include "support/audio_capture.hpp"
#include "support/temp_dir.hpp"
#include "support/voice_band.hpp"

namespace quillon {
namespace {

constexpr double kRate = 44100;
constexpr std::size_t kWindowsPerSecond = 44100 / test_support::kVoiceWindow;

// Samples the device has written so far.
std::size_t captured(const std::string& path) {
  std::error_code error;
  const auto bytes = std::filesystem::file_size(path, error);
  return error ? 0 : static_cast<std::size_t>(bytes / sizeof(float));
}

TEST(VoicingE2e, VThenRightSaysTheBlockUntilTheReaderAdvances) {
  test_support::Xvfb xvfb;
  ASSERT_FALSE(xvfb.display().empty()) << "Xvfb did not start";
  test_support::Reader::park_pointer(xvfb);
  test_support::TempDir dir;
  // A slow reveal: the second Right completes the block while it is still being said.
  dir.write("tale.qlx", "# Title\ntitle Harbour\n# Size\nsize 16 9 80\n# Timing\nletter 0.1\n");
  dir.write("tale.pk",
            "# Arrival\nMara: The lamp has gone out again, and the pier is dark as far as the "
            "water. Nobody has come down the hill tonight.\n\n# Night\nTom: Good night.\n");
  const std::string capture = dir.path() + "/audio.raw";
  test_support::QuillonProcess quillon(xvfb, dir.path(), {"tale.qlx"}, dir.path() + "/err.txt",
                                       {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + capture});
  test_support::Reader reader(xvfb, quillon, 1280, 720);
  ASSERT_TRUE(reader.open()) << quillon.err();

  reader.key("v");  // "Self-voicing on", then the title screen
  std::this_thread::sleep_for(std::chrono::milliseconds(3000));
  const std::size_t at_right = captured(capture);
  reader.key("Right");  // New: the first block is said
  std::this_thread::sleep_for(std::chrono::milliseconds(3000));
  const std::size_t at_advance = captured(capture);
  reader.key("Right");  // completes the block: the speech stops
  // (With nothing to play the device's thread soon rests, and the capture grows slowly.)
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  // What was played up to here; the run ends without its question about unsaved progress.
  std::vector<float> samples = test_support::read_float_samples(capture);
  EXPECT_EQ(quillon.err(), "");
  const std::vector<bool> voice = test_support::voice_windows(samples, kRate);
  const auto window_of = [](std::size_t sample) { return sample / test_support::kVoiceWindow; };
  ASSERT_GT(voice.size(), window_of(at_advance) + kWindowsPerSecond / 2);
  // Before V: the title screen, silent; after it the notice and the title screen are said.
  EXPECT_EQ(std::count(voice.begin(), voice.begin() + 4, true), 0);
  EXPECT_GT(std::count(voice.begin(), voice.begin() + window_of(at_right), true),
            static_cast<long>(kWindowsPerSecond / 2));
  // Between the first Right and the advance (3 s, less what the key's way to the program takes):
  // speech, nearly all the way.
  const long said =
      std::count(voice.begin() + window_of(at_right), voice.begin() + window_of(at_advance), true);
  EXPECT_GE(said, static_cast<long>(2 * kWindowsPerSecond)) << said << " windows of speech";
  // From a little after the advance on (the key's way there, the device's buffer): none.
  const std::size_t quiet_from = window_of(at_advance + static_cast<std::size_t>(0.4 * kRate));
  EXPECT_EQ(std::count(voice.begin() + quiet_from, voice.end(), true), 0);

  // How long after the key the speech was heard: the first speech after the first Right.
  const auto first = std::find(voice.begin() + window_of(at_right), voice.end(), true);
  std::printf(
      "first speech %.0f ms after the sample the device was at when Right was sent\n",
      static_cast<double>(first - voice.begin()) * test_support::kVoiceWindow / kRate * 1000 -
          static_cast<double>(at_right) / kRate * 1000);
}

}  // namespace
}  // namespace quillon
