// Loading a user settings file against rows with many presets: the cost must grow linearly with
// the file and the preset list together (a long hand-edited file once cost lines times presets).
#include <benchmark/benchmark.h>

#include <string>

#include "player/user_settings/user_settings.hpp"

namespace quillon {
namespace {

void BM_ApplyUserSettingsFile(benchmark::State& state) {
  const auto count = static_cast<std::size_t>(state.range(0));
  Presets presets;
  for (std::size_t i = 0; i < count; ++i) presets.values.push_back(static_cast<float>(i));
  const std::vector<UserSettingRow> rows{{UserSettingKind::letter_speed, presets, 1.0f}};
  std::string file;
  for (std::size_t i = 0; i < count; ++i) file += "letter-speed 7.5\n";
  for (auto _ : state) {
    UserSettings settings(rows);
    settings.apply_file_text(file);
    benchmark::DoNotOptimize(settings.value(UserSettingKind::letter_speed));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * file.size()));
}
BENCHMARK(BM_ApplyUserSettingsFile)->RangeMultiplier(10)->Range(100, 100000);

}  // namespace
}  // namespace quillon
