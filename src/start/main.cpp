// quillon: plays a story described by the configuration files named on the command line.
#include <unistd.h>

#include <new>
#include <string>
#include <vector>

#include "shell/run_window.hpp"
#include "shell/title_screen.hpp"
#include "start/launcher.hpp"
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

// The screen shown until the reader's player drives the window: the story's background colour
// and its title in the style's title colour.
quillon::TitleScreenOptions title_screen_options(const quillon::StartedStory& story) {
  return {
      .background = story.scene.color(quillon::ColorSlot{quillon::ColorArea::background}, ""),
      .title = story.settings.title,
      .title_color = story.style.get(quillon::StyleColor::title_text),
      .title_size = story.settings.title_size,
      .view_width = story.settings.logical_width(),
      .view_height = story.settings.logical_height(),
  };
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
  quillon::TitleScreen screen(title_screen_options(*started));
  return quillon::run_window(shell_options(started->settings), screen, diag);
}
