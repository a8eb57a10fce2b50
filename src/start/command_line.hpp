// The options both programs read before any configuration file: --help and --version, and --
// after which every argument is a file. Everything else is a configuration file name.
#pragma once

#include <expected>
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
};

// Reads the arguments in order. The first of --help (or -h) and --version decides, before any
// file is looked at; any other argument that starts with '-' (but is not "-" itself) before
// "--" is refused as "Unknown option: {}". An empty file list is the caller's to refuse.
[[nodiscard]] std::expected<CommandLine, std::string> parse_command_line(
    std::span<const std::string> args);

// "quillon 1.2.3": the program name and the build's version, for --version.
std::string version_line(std::string_view program);

// What `quillon --help` prints: the usage line, what the program does and its options.
std::string quillon_help_text();

}  // namespace quillon
