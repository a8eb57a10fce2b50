/*
 * Keeps the recipe of each interface sound in a constant table and hands out a view of one row.
 * The enum value is the row index, so a lookup neither searches nor allocates, and the table
 * outlives every span given out. Rows only describe tones and noise; no samples are made here.
 */
#include "audio/interface_sounds.hpp"

#include <array>
#include <cassert>

namespace quillon {
namespace {

constexpr ToneSound tone(std::uint32_t samples, float frequency, float glide, float amplitude,
                         float decay) {
  return {.samples = samples,
          .phase = 0.0f,
          .frequency = frequency,
          .glide = glide,
          .amplitude = amplitude,
          .decay = decay,
          .sample_rate = kSampleRate};
}

struct Cue {
  InterfaceSound sound;
  std::array<SoundSource, kMaxCueSources> sources;
  // How many leading entries of `sources` are used. A row with one source leaves the second slot
  // default-made, and this keeps it out of the span.
  std::size_t count;
};

// In the order of InterfaceSound.
constexpr std::array<Cue, kInterfaceSoundCount> kCues{{
    {InterfaceSound::navigate, {tone(1102, 800, 0, 0.04f, 0.997f)}, 1},
    {InterfaceSound::back, {tone(2646, 600, -200, 0.08f, 0.999f)}, 1},
    {InterfaceSound::pause_noise,
     {NoiseSound{.samples = 1764,
                 .amplitude = 0.05f,
                 .decay = 0.999f,
                 .seed = 12345,
                 .sample_rate = kSampleRate}},
     1},
    {InterfaceSound::confirm, {tone(3528, 500, 300, 0.1f, 0.999f)}, 1},
    {InterfaceSound::load, {tone(6615, 300, 400, 0.1f, 0.9995f)}, 1},
    {InterfaceSound::save,
     {tone(4410, 440, 200, 0.1f, 0.9995f),
      DelayedTone{.delay = 0.12f, .tone = tone(4410, 660, 0, 0.1f, 0.9995f)}},
     2},
    {InterfaceSound::advance, {tone(1323, 600, 0, 0.06f, 0.998f)}, 1},
    {InterfaceSound::line, {tone(2205, 500, 200, 0.08f, 0.998f)}, 1},
    {InterfaceSound::choose, {tone(5292, 400, 600, 0.12f, 0.9995f)}, 1},
    {InterfaceSound::return_back, {tone(5292, 700, -400, 0.12f, 0.9995f)}, 1},
}};

}  // namespace

std::span<const SoundSource> interface_sound_sources(InterfaceSound sound) {
  const auto index = static_cast<std::size_t>(sound);
  // A row out of enum order would play another sound, so debug builds compare the row's own name:
  // save is row 5 and yields two sources.
  assert(index < kCues.size() && kCues[index].sound == sound);
  const Cue& cue = kCues[index];
  return {cue.sources.data(), cue.count};
}

}  // namespace quillon
