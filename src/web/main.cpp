// quillon in a web page: plays the story packed beside the program (its path is the page's one
// argument). The same start-up and player as the desktop program; what differs is only that
// the browser gives the program one thread, so the story loads before the window opens instead
// of beside it, and that the frame loop hands control back to the browser between frames (see
// SteadyClock::sleep_for).
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "audio/audio_output.hpp"
#include "scene/scene_drawing.hpp"
#include "shell/run_window.hpp"
#include "start/command_line.hpp"
#include "start/launcher.hpp"
#include "start/player_setup.hpp"
#include "start/players.hpp"
#include "start/reader_files.hpp"
#include "start/startup.hpp"
#include "util/diagnostics.hpp"

namespace {

quillon::ShellOptions shell_options(const quillon::StartupSettings& settings) {
  quillon::ShellOptions options;
  options.width = settings.window_width();
  options.height = settings.window_height();
  for (std::size_t slot = 0; slot < options.font_paths.size(); ++slot) {
    options.font_paths[slot] = settings.fonts[slot];
  }
  return options;
}

std::vector<std::string> first_screen_image_files(const quillon::StartedStory& story) {
  const quillon::ImageCache files(story.settings.image_dir);
  std::vector<std::string> paths = quillon::scene_image_paths(story.scene, {});
  for (std::string& path : paths) path = files.file_path(path);
  return paths;
}

}  // namespace

int main(int argc, char** argv) {
  // The page's files: the reader's in the browser's storage (pre.js mounts it at /data), the
  // line-breaking data packed beside the story.
  ::setenv("XDG_DATA_HOME", "/data", 1);
  ::setenv("HOME", "/data", 1);
  ::setenv("ICU_DATA", "/icu", 1);
  // The runtime starts with a umask that clears every permission, so each file the program
  // creates could not be opened again (a save that never loads); take the usual one.
  ::umask(022);
  // The page's canvas is the window: no display server to look for.
  ::setenv("SDL_VIDEODRIVER", "emscripten", 1);
  quillon::StderrDiagnostics diag;
  const std::vector<std::string> args(argv + 1, argv + argc);
  const auto command_line = quillon::parse_command_line(args);
  if (!command_line || command_line->action != quillon::ProgramAction::run) {
    diag.line("quillon: the page names no story to play");
    return 1;
  }
  auto input = quillon::launch(command_line->files);
  if (!input) {
    diag.line(input.error().message);
    return input.error().exit_status;
  }
  // The story's own folder is read-only in the page, so saves and settings go to the reader's
  // data directory, which the page keeps in the browser's storage.
  quillon::StartupSettings settings =
      quillon::take_reader_startup_settings(*input, quillon::reader_home_from_environment());
  const quillon::ShellOptions options = shell_options(settings);
  quillon::prepare_window_environment();
  auto started = quillon::start_story(std::move(*input), std::move(settings), diag);
  if (!started) {
    diag.line(started.error().message);
    return started.error().exit_status;
  }
  quillon::PredecodedImages first_images =
      quillon::predecode_images(first_screen_image_files(*started), quillon::kMaxPictureBytes);
  quillon::CollectedDiagnostics window_messages;
  auto window = quillon::PreparedWindow::open(options, window_messages);
  for (std::string& line : window_messages.lines) diag.line(std::move(line));
  if (!window) return 1;
  window->adopt_images(std::move(first_images));

  quillon::PlayerSetup setup = quillon::take_player_setup(*started);
  return std::visit(
      [&](auto& story) {
        using Engine = std::decay_t<decltype(story.engine)>;
        // The page goes away with the player in it: it is never destroyed.
        auto* player = new quillon::Player<Engine>(
            std::move(story.engine), std::move(story.event_dialogs),
            std::move(story.initial_record), std::move(setup),
            [&] { return quillon::open_audio_output(diag); }, diag);
        return window->run(*player);
      },
      started->story);
}
