// The story checker: explores a started story's states and looks through its files for what an
// author most likely did not mean: dialogs no reader can reach, events the player skips for
// want of a dialog, dialogs and names no event uses, the endings with the shortest way to each,
// aspect values tested but never set, missing images and undefined layout parameters.
#pragma once

#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "check/findings.hpp"
#include "config/config_map.hpp"
#include "start/launcher.hpp"
#include "start/startup.hpp"
#include "util/diagnostics.hpp"

namespace quillon::check {

// What the checker keeps of the launch before the start-up consumes it.
struct LaunchRecord {
  StartVariant variant;
  std::string main_path;
  std::string base_dir;
  std::vector<ConfigMap::Entry> config;   // the merged configuration, in map order
  std::vector<std::string> config_files;  // as named on the command line
};

inline LaunchRecord record_launch(const LaunchInput& input,
                                  std::span<const std::string> config_files = {}) {
  return {input.variant, input.main_path, input.base_dir, input.config.entries(),
          std::vector<std::string>(config_files.begin(), config_files.end())};
}

// A line the loading printed, with the place it came with (empty when it named none).
struct LoadMessage {
  std::string text;
  SourcePlace place;
};

// The lines a collecting sink kept, with their places.
std::vector<LoadMessage> load_messages(const CollectedDiagnostics& diagnostics);

struct CheckOptions {
  std::size_t max_states = 1'000'000;
  std::size_t max_listed_endings = 100;       // endings beyond these are counted, not listed
  std::function<void(std::size_t)> progress;  // called now and then with the states seen
};

// `load_warnings`: the lines the start-up reported while loading; each is a finding, at its
// place, with the known name nearest to a misspelt one.
Report check_story(const LaunchRecord& launch, const StartedStory& story,
                   const std::vector<LoadMessage>& load_warnings, const CheckOptions& options);

// The report of a story that does not start: the warnings printed before the failure, then the
// failure itself as a load-error at its place. `story_kind` is empty when the configuration
// did not get as far as naming one.
Report failed_report(std::span<const std::string> config_files, std::string story_kind,
                     const std::vector<LoadMessage>& load_warnings, const StartupFailure& failure);

}  // namespace quillon::check
