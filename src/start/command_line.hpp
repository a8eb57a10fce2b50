// quillon's command line: the options before the configuration files (--help, --version,
// --watch, --start-at NAME), "--" after which every argument is a file, then the files. The
// first argument that is no option is the main configuration file, and every argument after it
// is a file too, whatever it starts with.
#pragma once

#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quillon {

// The usage line quillon prints when it is given no configuration file.
inline constexpr std::string_view kQuillonUsage = "Usage: quillon <config.qlx> [extra.qlx ...]";

enum class ProgramAction { run, show_help, show_version };

struct CommandLine {
  ProgramAction action = ProgramAction::run;
  std::vector<std::string> files;  // in the order given
  // --watch: the story is loaded again whenever one of its files changes.
  bool watch = false;
  // --start-at NAME (or --start-at=NAME): the dialog the story opens at, as quillon-check
  // names it.
  std::optional<std::string> start_at = std::nullopt;
};

// Reads the options in order until "--" or the first argument that is no option ("-" alone is
// a file). The first of --help (or -h) and --version decides at once; any other argument that
// starts with '-' is refused as "Unknown option: {}", and --start-at without its name as
// "Option --start-at needs a dialog name". An empty file list is the caller's to refuse.
[[nodiscard]] std::expected<CommandLine, std::string> parse_command_line(
    std::span<const std::string> args);

// "quillon 1.2.3": the program name and the build's version, for --version.
std::string version_line(std::string_view program);

// What `quillon --help` prints: the usage line, what the program does and its options.
std::string quillon_help_text();

}  // namespace quillon
