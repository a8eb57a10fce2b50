// Dialog parsing throughput over generated dialog files of 10^3 to 10^6 lines; the cost per
// byte must stay flat as the files grow.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "dialog/dialog_loader.hpp"

namespace quillon {
namespace {

// A dialog text of about `lines` lines: sections of speakers, text lines, grouped and plain
// parameter lines and blank lines, the mix a story has.
std::string generate_dialog(std::int64_t lines) {
  std::string text;
  std::int64_t written = 0;
  for (std::int64_t section = 0; written < lines; ++section) {
    text += "# Scene " + std::to_string(section) + "\n";
    text += "## Part\n";
    written += 2;
    for (int block = 0; block < 8 && written < lines; ++block) {
      text += "Ann: Good morning, said the " + std::to_string(block) + "th voice.\n";
      text += "- Object:\n  - Character:\n    - hor -0.3\n    - scale 1.5\n";
      text += "How did you *sleep* tonight?\n";
      text += "- Timing:letter 0.04\n- Character:Ann:Color:dialog-name-fill ff8000\n";
      text += "  And the line after, indented.\n";
      text += "- Timing:letter!\n\n";
      written += 10;
    }
  }
  return text;
}

void BM_ParseDialog(benchmark::State& state) {
  const std::string text = generate_dialog(state.range(0));
  for (auto _ : state) {
    std::optional<SettingsRegistry> registry(std::in_place);
    CollectedDiagnostics diagnostics;
    auto dialogs = parse_dialog(text, {"story", "chapter"}, *registry, diagnostics);
    if (!dialogs) state.SkipWithError(dialogs.error().message().c_str());
    benchmark::DoNotOptimize(dialogs);
    // The program never frees a loaded story (it ends without tearing it down), so freeing
    // is not part of the price of loading.
    state.PauseTiming();
    if (dialogs) dialogs->clear();
    registry.reset();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ParseDialog)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

// Many changes between two lines, each to a different setting: the duplicate check within one gap
// must not make the cost grow faster than the number of changes.
void BM_ManyChangesInOneGap(benchmark::State& state) {
  std::string text = "Ann: before\n";
  for (std::int64_t i = 0; i < state.range(0); ++i) {
    text += "- Parameter:Number:p" + std::to_string(i) + " 1\n";
  }
  text += "after\n";
  for (auto _ : state) {
    std::optional<SettingsRegistry> registry(std::in_place);
    CollectedDiagnostics diagnostics;
    auto dialogs = parse_dialog(text, {"gap"}, *registry, diagnostics);
    if (!dialogs) state.SkipWithError(dialogs.error().message().c_str());
    benchmark::DoNotOptimize(dialogs);
    state.PauseTiming();
    if (dialogs) dialogs->clear();
    registry.reset();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ManyChangesInOneGap)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

// A story directory of ten dialog files read from disk, as the program loads it: the files are
// parsed side by side on a machine with several cores.
void BM_LoadStoryDirectory(benchmark::State& state) {
  const std::filesystem::path directory = std::filesystem::temp_directory_path() /
                                          ("quillon-bench-story-" + std::to_string(::getpid()));
  std::filesystem::create_directories(directory);
  const std::string text = generate_dialog(state.range(0) / 10);
  for (int file = 0; file < 10; ++file) {
    std::ofstream(directory / ("part" + std::to_string(file) + ".pk")) << text;
  }
  for (auto _ : state) {
    std::optional<SettingsRegistry> registry(std::in_place);
    CollectedDiagnostics diagnostics;
    auto dialogs = load_dialog_list(directory.string(), *registry, diagnostics);
    if (!dialogs) state.SkipWithError(dialogs.error().message().c_str());
    benchmark::DoNotOptimize(dialogs);
    state.PauseTiming();
    if (dialogs) dialogs->clear();
    registry.reset();
    state.ResumeTiming();
  }
  std::filesystem::remove_all(directory);
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()) * 10);
}
BENCHMARK(BM_LoadStoryDirectory)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace quillon
