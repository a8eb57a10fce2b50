// quillon-check: loads a story as quillon does, without a window, explores every state a reader
// can reach and reports what looks unintended, one finding per line or as one JSON document.
#include <unistd.h>

#include <charconv>
#include <chrono>
#include <cstdio>
#include <expected>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "check/check_story.hpp"
#include "check/explain.hpp"
#include "check/startup_adapter.hpp"
#include "check/story_graph.hpp"
#include "start/command_line.hpp"
#include "story/state_search.hpp"
#include "util/diagnostics.hpp"
#include "util/files.hpp"

namespace {

// Also serves as the error value of parse_options when no file is given; main compares against it
// to avoid printing the usage twice.
constexpr std::string_view kUsage =
    "Usage: quillon-check [--max-states N] [--format text|json] [--explain [EVENT]] "
    "[--graph FILE.svg] <config.qlx> [extra.qlx ...]";

constexpr std::string_view kHelp =
    "Loads a story as quillon does, without a window, plays every branch a reader could take\n"
    "and reports what looks unintended, one finding per line on standard output.\n"
    "\n"
    "Options:\n"
    "  --max-states N       explore at most N story states (default 1000000)\n"
    "  --format text|json   the report as lines of text (default) or as one JSON document\n"
    "  --explain [EVENT]    print how each event's conditions and changes were read (groups\n"
    "                       joined by \"or\", conditions by \"and\"), or only EVENT's, and stop\n"
    "                       (an argument ending in .qlx is never taken for EVENT)\n"
    "  --graph FILE.svg     also draw the story as a flowchart into FILE.svg\n"
    "  -h, --help           print this help and exit\n"
    "      --version        print the version and exit\n"
    "  --                   end of options: every later argument is a configuration file\n"
    "\n"
    "The exit status is 0 when no error was found, 1 otherwise. See quillon-check(1).\n";

// Installed as the new handler, so it runs when an allocation has just failed and must not
// allocate itself. It uses bare system calls, and _exit skips destructors and stdio buffers. It
// must not return, because operator new would then retry and call it again.
[[noreturn]] void out_of_memory() {
  static constexpr char kMessage[] = "Out of memory\n";
  // The size less one leaves out the terminating zero byte.
  [[maybe_unused]] const auto written = ::write(STDERR_FILENO, kMessage, sizeof kMessage - 1);
  ::_exit(1);
}

// Passes every line on to standard error, as quillon prints it, and keeps it with its place for
// the report.
class KeptDiagnostics final : public quillon::Diagnostics {
 public:
  // A message without a place takes the same route with an empty one, so both kinds end up in one
  // list in the order they arose.
  void line(std::string text) override { line_at({}, std::move(text)); }
  void line_at(const quillon::SourcePlace& place, std::string text) override {
    // Printed before the move below, which leaves `text` without its content.
    stderr_.line(text);
    messages.push_back({std::move(text), place});
  }
  std::vector<quillon::check::LoadMessage> messages;

 private:
  quillon::StderrDiagnostics stderr_;
};

enum class Format { text, json };

struct Options {
  quillon::ProgramAction action = quillon::ProgramAction::run;
  // The help text states this default too, so the two must change together.
  std::size_t max_states = 1'000'000;
  Format format = Format::text;
  bool explain = false;
  // Empty when every event is to be explained; it has a meaning only together with `explain`.
  std::optional<std::string> explained_event;  // --explain EVENT
  std::optional<std::string> graph_file;
  std::vector<std::string> files;
};

// The options, or the message that explains why they cannot be used.
std::expected<Options, std::string> parse_options(int argc, char** argv) {
  Options options;
  // Set by "--"; from then on every argument is a file, even one that starts with a dash.
  bool files_only = false;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    // A lone "-" counts as a file name, not as an option.
    if (files_only || arg == "-" || !arg.starts_with('-')) {
      options.files.emplace_back(arg);
      continue;
    }
    if (arg == "--") {
      files_only = true;
      continue;
    }
    if (arg == "--help" || arg == "-h" || arg == "--version") {
      options.action = arg == "--version" ? quillon::ProgramAction::show_version
                                          : quillon::ProgramAction::show_help;
      // Returns at once, so later arguments are not examined and no file is needed. A bad option
      // before this one has already ended the parse with its error.
      return options;
    }
    std::string_view name = arg;
    std::optional<std::string_view> value;
    // Splits at the first equals sign, so a value may contain others: "--graph=a=b.svg" gives the
    // file name "a=b.svg".
    if (const std::size_t equals = arg.find('='); equals != std::string_view::npos) {
      name = arg.substr(0, equals);
      value = arg.substr(equals + 1);
    }
    if (name == "--explain") {
      options.explain = true;
      // "--explain=" with nothing after it asks for every event. With the equals form the next
      // argument is left alone.
      if (value && !value->empty()) {
        options.explained_event = std::string(*value);
      } else if (!value && i + 1 < argc && !files_only) {
        const std::string_view next = argv[i + 1];
        // The event name is optional, so the next argument is looked at before it is taken.
        // "--explain door story.qlx" explains the event "door", while "--explain story.qlx"
        // explains all events and leaves story.qlx to be read as a file.
        if (!next.starts_with('-') && !next.ends_with(".qlx")) options.explained_event = argv[++i];
      }
      continue;
    }
    if (name != "--max-states" && name != "--format" && name != "--graph") {
      return std::unexpected(fmt::format("Unknown option: {}", arg));
    }
    if (!value) {
      if (i + 1 == argc) return std::unexpected(fmt::format("Option {} needs a value", name));
      // Moves past the value, so that the loop does not read it again as a file or an option.
      value = argv[++i];
    }
    if (name == "--graph") {
      if (value->empty()) return std::unexpected(std::string("Option --graph needs a file name"));
      options.graph_file = std::string(*value);
    } else if (name == "--format") {
      if (*value == "text") {
        options.format = Format::text;
      } else if (*value == "json") {
        options.format = Format::json;
      } else {
        return std::unexpected(fmt::format("Unknown format: {}", *value));
      }
    } else {
      std::size_t count = 0;
      const auto [end, error] =
          std::from_chars(value->data(), value->data() + value->size(), count);
      // from_chars stops at the first character it cannot use, so the end must be checked as well:
      // "10k" parses as 10 but leaves the "k" and is refused. A minus sign, a leading space or a
      // number too big for the type is refused too, as are zero and bounds above kNoState.
      if (error != std::errc() || end != value->data() + value->size() || count == 0 ||
          count > quillon::kNoState) {
        return std::unexpected(fmt::format("Invalid state bound: {}", *value));
      }
      options.max_states = count;
    }
  }
  if (options.files.empty()) return std::unexpected(std::string(kUsage));
  return options;
}

// A progress line on a terminal, once the search has run for a second, rewritten in place.
class ProgressLine {
 public:
  // Tests standard error, where the line is drawn, so progress still shows when the report on
  // standard output goes to a file.
  ProgressLine() : shown_(::isatty(STDERR_FILENO) == 1), start_(Clock::now()) {}
  ~ProgressLine() {
    // Goes back to the first column and erases to the end of the line, so what is printed next
    // does not run into the old count. Nothing is sent if no progress line was ever drawn.
    if (printed_) std::fputs("\r\033[K", stderr);
  }

  void update(std::size_t states) {
    if (!shown_) return;
    const auto now = Clock::now();
    // Two limits: nothing in the first second, so short searches stay quiet, then at most one
    // redraw every 200 milliseconds. A call at 1.0 s draws, one at 1.1 s is dropped, and one at
    // 1.2 s draws again.
    if (now - start_ < std::chrono::seconds(1) || now - last_ < std::chrono::milliseconds(200)) {
      return;
    }
    last_ = now;
    printed_ = true;
    std::fprintf(stderr, "\rquillon-check: %zu states explored", states);
    std::fflush(stderr);
  }

 private:
  using Clock = std::chrono::steady_clock;
  bool shown_;
  bool printed_ = false;
  Clock::time_point start_;
  Clock::time_point last_{};
};

}  // namespace

int main(int argc, char** argv) {
  // Comes first, so that allocations in option parsing are covered as well.
  std::set_new_handler(out_of_memory);
  quillon::StderrDiagnostics diag;
  auto options = parse_options(argc, argv);
  if (!options) {
    diag.line(options.error());
    // When no file was given the error is the usage itself, already printed by the line above.
    if (options.error() != kUsage) diag.line(std::string(kUsage));
    return 1;
  }
  if (options->action != quillon::ProgramAction::run) {
    const std::string text = options->action == quillon::ProgramAction::show_help
                                 ? fmt::format("{}\n{}", kUsage, kHelp)
                                 : quillon::version_line("quillon-check");
    std::fwrite(text.data(), 1, text.size(), stdout);
    // A failed write, such as to a full disk, may show up only at the flush, so both the flush and
    // the stream's error flag decide the exit status.
    return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
  }

  // Used for failed loads as well as finished checks, so a program that reads the JSON form gets a
  // document in either case.
  const auto print = [&](const quillon::check::Report& report) {
    const std::string out = options->format == Format::json ? quillon::check::format_json(report)
                                                            : quillon::check::format_text(report);
    std::fwrite(out.data(), 1, out.size(), stdout);
    std::fflush(stdout);
  };
  auto input = quillon::check::launch_story(options->files, diag);
  if (!input) {
    // The kind and the load messages are passed empty: no launch record exists yet, and `diag`
    // prints messages without keeping them.
    print(quillon::check::failed_report(options->files, {}, {}, input.error()));
    return input.error().exit_status;
  }
  // Must come before start_story, which is handed the input by move. The record is what later
  // steps use for the story's kind and configuration.
  const quillon::check::LaunchRecord launch = quillon::check::record_launch(*input, options->files);
  // A separate sink from `diag`, because messages from loading also belong in the report.
  KeptDiagnostics loading;
  auto started = quillon::start_story(std::move(*input), loading);
  if (!started) {
    diag.line(started.error().message);
    print(quillon::check::failed_report(
        options->files, std::string(quillon::check::story_kind_name(launch.variant)),
        loading.messages, started.error()));
    return started.error().exit_status;
  }

  // Stops here whatever the result, so neither the graph nor the check runs with --explain.
  if (options->explain) {
    const auto explained =
        quillon::check::explain_story(launch, *started, options->explained_event);
    if (!explained) {
      diag.line(explained.error());
      return 1;
    }
    std::fwrite(explained->data(), 1, explained->size(), stdout);
    return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
  }

  // Drawn before the check, so a failure to draw or write ends the program with status 1 and
  // without a report. The state bound applies to the drawing too.
  if (options->graph_file) {
    const auto graph = quillon::check::draw_story(launch, *started, options->max_states);
    if (!graph) {
      diag.line(fmt::format("Drawing {} failed: {}", *options->graph_file, graph.error()));
      return 1;
    }
    if (auto written = quillon::write_file_atomically(*options->graph_file, graph->svg); !written) {
      diag.line(fmt::format("Writing {} failed: {}", *options->graph_file, written.error()));
      return 1;
    }
  }

  quillon::check::Report report;
  {
    ProgressLine progress;
    // The callback refers to `progress`, which lives until the end of this block. Its destructor
    // then clears the progress line before the report is printed below.
    report = quillon::check::check_story(
        launch, *started, loading.messages,
        {.max_states = options->max_states,
         .progress = [&](std::size_t states) { progress.update(states); }});
  }
  print(report);
  // Warnings and notes alone leave the status at 0.
  return report.error_count() == 0 ? 0 : 1;
}
