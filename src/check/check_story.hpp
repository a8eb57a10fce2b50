// The story checker: explores a started story's states and looks through its files for what an
// author most likely did not mean: dialogs no reader can reach, events the player skips for
// want of a dialog, dialogs and names no event uses, the endings with the shortest way to each,
// aspect values tested but never set, missing images and undefined layout parameters.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "check/findings.hpp"
#include "config/config_map.hpp"
#include "start/launcher.hpp"
#include "start/startup.hpp"

namespace quillon::check {

// What the checker keeps of the launch before the start-up consumes it.
struct LaunchRecord {
  StartVariant variant;
  std::string main_path;
  std::string base_dir;
  std::vector<ConfigMap::Entry> config;  // the merged configuration, in map order
};

inline LaunchRecord record_launch(const LaunchInput& input) {
  return {input.variant, input.main_path, input.base_dir, input.config.entries()};
}

struct CheckOptions {
  std::size_t max_states = 1'000'000;
  std::size_t max_listed_endings = 100;       // endings beyond these are counted, not listed
  std::function<void(std::size_t)> progress;  // called now and then with the states seen
};

// `load_warnings`: the lines the start-up reported while loading; each is a finding.
Report check_story(const LaunchRecord& launch, const StartedStory& story,
                   const std::vector<std::string>& load_warnings, const CheckOptions& options);

}  // namespace quillon::check
