/*
 * Turns the file arguments into the input of the start-up. The files are read and merged first,
 * then the base directory and the story-path keys are taken out of the merged map, and the
 * combination of keys present selects the story kind. A failing step returns early with a
 * StartupFailure, built from the error by the converting constructors here.
 */
#include "start/launcher.hpp"

#include <fmt/core.h>

#include "start/command_line.hpp"
#include "util/paths.hpp"
#include "util/try.hpp"

namespace quillon {

std::string base_directory(std::string_view main_path, const std::optional<std::string>& base) {
  std::string_view directory = main_path;
  // This must be a view into main_path itself, because the pointer difference below serves as its
  // offset. "/srv/a/main.cfg" is cut to "/srv/a", and "/main.cfg" to "/".
  const std::string_view last = file_name(main_path);
  if (!last.empty() && last != "." && last != "..") {
    // Drop the last component and the separators before it, keeping a root slash.
    directory = main_path.substr(0, static_cast<std::size_t>(last.data() - main_path.data()));
    while (directory.size() > 1 && directory.back() == '/') directory.remove_suffix(1);
  }
  return join_path(directory, base.value_or(""));
}

std::optional<StartVariant> choose_variant(const StoryPathKeys& keys, std::string_view base_dir) {
  // Dereferences without a check, so it may be called only for a key known to be present.
  const auto joined = [&](const std::optional<std::string>& value) {
    return join_path(base_dir, *value);
  };
  const bool m = keys.multilinear.has_value(), a = keys.aspects.has_value(),
             n = keys.net.has_value(), s = keys.names.has_value(), o = keys.order.has_value();
  if (!m && !a && !n && !s && !o) return PlainPaths{};
  if (!m && !a && n && s && !o) {
    return PetriPaths{.net = joined(keys.net), .names = joined(keys.names), .story = {}};
  }
  if (!m && !a && !n && !s && o) return OrderedPaths{.order = joined(keys.order), .story = {}};
  // Aspects are optional here but count only together with a multilinear description; alone they
  // match no case and end in nullopt.
  if (m && !n && !s && !o) {
    return MultilinearPaths{
        .description = joined(keys.multilinear),
        .aspects = a ? std::optional(joined(keys.aspects)) : std::nullopt,
        .story = {},
    };
  }
  return std::nullopt;
}

StartupFailure::StartupFailure(const ConfigError& error)
    : message(error.message()), place(error.path, error.line) {}

StartupFailure::StartupFailure(const StoryLoadError& error)
    // A malformed scene value inside a dialog stops the program with its own message, like the
    // same mistake in the configuration does.
    : message(error.kind() == StoryLoadErrorKind::setting_value
                  ? error.message()
                  : fmt::format("Loading error: {}", error.message())),
      place(error.place()) {}

StartupFailure::StartupFailure(const SceneValueError& error)
    : message(error.message()), place(SourcePlace::of_key(error.key)) {}

std::expected<LaunchInput, StartupFailure> launch(std::span<const std::string> args) {
  if (args.empty()) {
    return std::unexpected(StartupFailure(std::string(kQuillonUsage)));
  }
  ConfigMap config = TRY(read_config_file(args[0]));
  for (const std::string& extra : args.subspan(1)) config.merge(TRY(read_config_file(extra)));
  // Any of the merged files may supply the base value, but it is joined to the directory of the
  // first file.
  const std::string base_dir = base_directory(args[0], config.take(kBaseDirectoryKey));
  StoryPathKeys keys;
  // The indexes must follow the order of kStoryPathKeys, or a path would land in the wrong field.
  keys.multilinear = config.take(kStoryPathKeys[0]);
  keys.aspects = config.take(kStoryPathKeys[1]);
  keys.net = config.take(kStoryPathKeys[2]);
  keys.names = config.take(kStoryPathKeys[3]);
  keys.order = config.take(kStoryPathKeys[4]);
  auto variant = choose_variant(keys, base_dir);
  if (!variant) {
    StartupFailure failure("Invalid set of paths defined.");
    failure.place = {args[0]};
    return std::unexpected(std::move(failure));
  }
  return LaunchInput{std::move(config), args[0], base_dir, std::move(*variant)};
}

}  // namespace quillon
