#include "start/command_line.hpp"

#include <fmt/core.h>

#include "start/version.hpp"

namespace quillon {

std::expected<CommandLine, std::string> parse_command_line(std::span<const std::string> args) {
  CommandLine line;
  bool files_only = false;
  for (const std::string& arg : args) {
    if (files_only || arg == "-" || !arg.starts_with('-')) {
      line.files.push_back(arg);
    } else if (arg == "--") {
      files_only = true;
    } else if (arg == "--help" || arg == "-h") {
      return CommandLine{.action = ProgramAction::show_help, .files = {}};
    } else if (arg == "--version") {
      return CommandLine{.action = ProgramAction::show_version, .files = {}};
    } else {
      return std::unexpected(fmt::format("Unknown option: {}", arg));
    }
  }
  return line;
}

std::string version_line(std::string_view program) {
  return fmt::format("{} {}\n", program, kVersion);
}

std::string quillon_help_text() {
  return fmt::format("{}\n", kQuillonUsage) +
         "Plays the story that the configuration files describe, in a window of its own.\n"
         "The first file is the main configuration file; further files add the keys the\n"
         "earlier ones do not define.\n"
         "\n"
         "Options:\n"
         "  -h, --help     print this help and exit\n"
         "      --version  print the version and exit\n"
         "  --             end of options: every later argument is a configuration file\n"
         "\n"
         "Keys, files and settings are described in quillon(6).\n";
}

}  // namespace quillon
