// quillon in a web page: plays the story packed beside the program (its path is the page's one
// argument). The same start-up and player as the desktop program; what differs is that the
// browser gives the program one thread, so the story loads before the window opens instead of
// beside it; that the frame loop hands control back to the browser between frames (see
// SteadyClock::sleep_for); that the page's story never changes, so nothing loads it again (no
// F5, no --watch); and that there is no speech library, so no self-voicing.
#include <emscripten.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "audio/audio_output.hpp"
#include "shell/run_window.hpp"
#include "start/command_line.hpp"
#include "start/first_window.hpp"
#include "start/launcher.hpp"
#include "start/player_setup.hpp"
#include "start/players.hpp"
#include "start/reader_files.hpp"
#include "start/startup.hpp"
#include "start/story_host.hpp"
#include "util/diagnostics.hpp"

int main(int argc, char** argv) {
  // The page's files: the reader's in the browser's storage (pre.js mounts it at /data), the
  // line-breaking data packed beside the story.
  ::setenv("XDG_DATA_HOME", "/data", 1);
  ::setenv("HOME", "/data", 1);
  ::setenv("ICU_DATA", "/icu", 1);
  // The runtime starts with a umask that takes every permission away: files the reader saved
  // could then be neither replaced nor read again. A desktop session's usual mask instead.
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
  const quillon::ShellOptions options = quillon::window_options(settings);
  quillon::prepare_window_environment();
  auto started = quillon::start_story(std::move(*input), std::move(settings), diag);
  if (!started) {
    diag.line(started.error().message);
    return started.error().exit_status;
  }
  quillon::PredecodedImages first_images = quillon::predecode_images(
      quillon::first_screen_image_files(*started), quillon::kMaxPictureBytes);
  quillon::CollectedDiagnostics window_messages;
  auto window = quillon::PreparedWindow::open(options, window_messages);
  for (std::string& line : window_messages.lines) diag.line(std::move(line));
  if (!window) return 1;
  window->adopt_images(std::move(first_images));

  // The desktop's player, made the desktop's way, without speech: turning self-voicing on says
  // that it is unavailable.
  // The page goes away with the player in it: it is never destroyed.
  quillon::PlayerBase* player =
      quillon::make_player(
          *started, [&] { return quillon::open_audio_output(diag); }, diag)
          .release();
  const int status = window->run(*player);
  // A page cannot close itself: it says that the story has ended instead of going blank.
  EM_ASM({
    if (Module['onQuillonEnded']) Module['onQuillonEnded']();
  });
  return status;
}
