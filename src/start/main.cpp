// quillon: plays a story described by the configuration files named on the command line.
#include <unistd.h>

#include <new>
#include <string>
#include <vector>

#include "audio/audio_output.hpp"
#include "shell/run_window.hpp"
#include "start/launcher.hpp"
#include "start/player_setup.hpp"
#include "start/startup.hpp"
#include "util/diagnostics.hpp"

namespace {

// An allocation that cannot be satisfied ends the program with a message instead of unwinding:
// nothing can go on sensibly without the memory, and the message must still get out.
[[noreturn]] void out_of_memory() {
  static constexpr char kMessage[] = "Out of memory\n";
  [[maybe_unused]] const auto written = ::write(STDERR_FILENO, kMessage, sizeof kMessage - 1);
  ::_exit(1);
}

// What the window opens with, from the start-up settings.
quillon::ShellOptions shell_options(const quillon::StartupSettings& settings) {
  quillon::ShellOptions options;
  options.width = settings.window_width();
  options.height = settings.window_height();
  for (std::size_t slot = 0; slot < options.font_paths.size(); ++slot) {
    options.font_paths[slot] = settings.fonts[slot];
  }
  return options;
}

}  // namespace

int main(int argc, char** argv) {
  std::set_new_handler(out_of_memory);
  quillon::StderrDiagnostics diag;
  const std::vector<std::string> args(argv + 1, argv + argc);
  auto input = quillon::launch(args);
  if (!input) {
    diag.line(input.error().message);
    return input.error().exit_status;
  }
  auto started = quillon::start_story(std::move(*input), diag);
  if (!started) {
    diag.line(started.error().message);
    return started.error().exit_status;
  }
  const quillon::ShellOptions options = shell_options(started->settings);
  quillon::PlayerSetup setup = quillon::take_player_setup(*started);
  return std::visit(
      [&](auto& story) {
        using Engine = std::decay_t<decltype(story.engine)>;
        quillon::Player<Engine> player(
            std::move(story.engine), std::move(story.event_dialogs),
            std::move(story.initial_record), std::move(setup),
            [&] { return quillon::open_audio_output(diag); }, diag);
        return quillon::run_window(options, player, diag);
      },
      started->story);
}
