/*
 * Reads the program's arguments in one pass and builds the version and help texts. The parser
 * moves an index over the options until a file or "--" stops it, and whatever remains from that
 * index becomes the file list. Help and version return at once with a fresh result, dropping
 * options read so far, but an unknown option before them is refused first.
 */
#include "start/command_line.hpp"

#include <fmt/core.h>

#include "start/version.hpp"

namespace quillon {

std::expected<CommandLine, std::string> parse_command_line(std::span<const std::string> args) {
  CommandLine line;
  std::size_t next = 0;
  for (; next < args.size(); ++next) {
    const std::string& arg = args[next];
    // Comes before the option tests because a lone "-" also starts with a dash but counts as a
    // file.
    if (arg == "-" || !arg.starts_with('-')) break;  // the main configuration file
    if (arg == "--") {
      ++next;
      break;
    }
    if (arg == "--help" || arg == "-h") {
      return CommandLine{.action = ProgramAction::show_help, .files = {}};
    }
    if (arg == "--version") {
      return CommandLine{.action = ProgramAction::show_version, .files = {}};
    }
    if (arg == "--watch") {
      line.watch = true;
    } else if (arg == "--start-at" || arg.starts_with("--start-at=")) {
      std::string name;
      if (arg == "--start-at") {
        if (++next == args.size()) {
          return std::unexpected(std::string("Option --start-at needs a dialog name"));
        }
        // Taken whatever it starts with, so "--start-at --watch" opens at a dialog called
        // "--watch" and does not turn watching on.
        name = args[next];
      } else {
        name = arg.substr(std::string_view("--start-at=").size());
      }
      // Catches both "--start-at=" and a separate empty argument.
      if (name.empty())
        return std::unexpected(std::string("Option --start-at needs a dialog name"));
      line.start_at = std::move(name);
    } else {
      return std::unexpected(fmt::format("Unknown option: {}", arg));
    }
  }
  // When the options use up all the arguments, the index equals their count and the list is empty.
  line.files.assign(args.begin() + static_cast<std::ptrdiff_t>(next), args.end());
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
         "Options (before the configuration files):\n"
         "  -h, --help          print this help and exit\n"
         "      --version       print the version and exit\n"
         "      --watch         load the story again whenever one of its files changes\n"
         "      --start-at NAME open the story at the dialog NAME (as quillon-check names\n"
         "                      it), played there by the shortest way from the start\n"
         "  --                  end of options: every later argument is a configuration file\n"
         "\n"
         "F5 loads the story again while it runs, keeping the place.\n"
         "\n"
         "Keys, files and settings are described in quillon(6).\n";
}

}  // namespace quillon
