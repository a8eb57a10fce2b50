/*
 * Turns the configuration's aspect keys into scene changes, filed by the positions of the aspect
 * and its value in the story's list. Each key is taken out, split at its first two colons, looked
 * up in an index built beforehand, and its setting is parsed through the registry. A key that
 * cannot be placed is reported and skipped, while a value that fails to parse ends the whole read.
 */
#include "start/aspect_settings.hpp"

#include <optional>
#include <string_view>

#include "util/string_map.hpp"

namespace quillon {
namespace {

struct AspectKeyParts {
  std::string_view aspect;
  std::string_view value;
  std::string_view setting;  // may itself contain colons
};

// Splits "mood:calm:a:b" into mood, calm and "a:b". The parts are views into the caller's text,
// which must outlive them.
std::optional<AspectKeyParts> split_aspect_key(std::string_view rest) {
  const std::size_t first = rest.find(':');
  if (first == std::string_view::npos) return std::nullopt;
  const std::string_view remainder = rest.substr(first + 1);
  const std::size_t second = remainder.find(':');
  if (second == std::string_view::npos) return std::nullopt;
  return AspectKeyParts{rest.substr(0, first), remainder.substr(0, second),
                        remainder.substr(second + 1)};
}

// Position lookups for the story's aspects and their values; the first of a name wins.
struct AspectIndex {
  explicit AspectIndex(const AspectList& aspects) {
    for (std::size_t a = 0; a < aspects.size(); ++a) {
      aspect.try_emplace(aspects[a].name, a);
      // Added for a repeated aspect name too, so that positions here stay equal to those in the
      // story's list.
      StringMap<std::size_t>& names = values.emplace_back();
      for (std::size_t v = 0; v < aspects[a].values.size(); ++v) {
        names.try_emplace(aspects[a].values[v], v);
      }
    }
  }
  StringMap<std::size_t> aspect;
  std::vector<StringMap<std::size_t>> values;
};

}  // namespace

std::expected<AspectSettings, SceneValueError> read_aspect_settings(ConfigMap& config,
                                                                    const AspectList& aspects,
                                                                    SettingsRegistry& registry,
                                                                    Diagnostics& diagnostics) {
  AspectSettings settings;
  for (const AspectDescription& aspect : aspects) {
    // One empty list per value, made up front, keeps the indexing at the loop's end in range.
    settings.changes.emplace_back(aspect.values.size());
  }
  const AspectIndex index(aspects);
  for (const std::string& key : config.keys_with_prefix(kAspectPrefix)) {
    // Taken before any check, so that a key dropped below does not stay in the configuration.
    const std::string value = config.take(key).value_or("");
    PlacedDiagnostics placed(diagnostics, SourcePlace::of_key(key));
    const auto parts = split_aspect_key(std::string_view(key).substr(kAspectPrefix.size()));
    if (!parts) {
      placed.report("Invalid aspect setting: {}", key);
      continue;
    }
    const auto aspect = index.aspect.find(parts->aspect);
    if (aspect == index.aspect.end()) {
      placed.report("Unknown aspect: {}", parts->aspect);
      continue;
    }
    const StringMap<std::size_t>& values = index.values[aspect->second];
    const auto found = values.find(parts->value);
    if (found == values.end()) {
      placed.report("Unknown aspect value: {}:{}", parts->aspect, parts->value);
      continue;
    }
    auto change = parse_pair(registry, parts->setting, value, placed);
    if (!change) {
      // The parser was given just the setting's part of the key; the error has to name the whole.
      change.error().key = key;
      return std::unexpected(std::move(change).error());
    }
    if (!*change) {
      placed.report("Unknown aspect setting: {}", parts->setting);
      continue;
    }
    settings.changes[aspect->second][found->second].push_back(std::move(**change));
  }
  return settings;
}

}  // namespace quillon
