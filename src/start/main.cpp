// quillon: plays a story described by the configuration files named on the command line.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <expected>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "audio/audio_output.hpp"
#include "audio/speaker.hpp"
#include "audio/speech_voice.hpp"
#include "player/user_settings/user_settings.hpp"
#include "shell/run_window.hpp"
#include "start/command_line.hpp"
#include "start/first_window.hpp"
#include "start/launcher.hpp"
#include "start/reader_files.hpp"
#include "start/start_at.hpp"
#include "start/startup.hpp"
#include "start/story_host.hpp"
#include "util/diagnostics.hpp"

namespace {

// An allocation that cannot be satisfied ends the program with a message instead of unwinding:
// nothing can go on sensibly without the memory, and the message must still get out.
[[noreturn]] void out_of_memory() {
  static constexpr char kMessage[] = "Out of memory\n";
  [[maybe_unused]] const auto written = ::write(STDERR_FILENO, kMessage, sizeof kMessage - 1);
  ::_exit(1);
}

// Ends the program once everything it writes is out. What the process holds (the story, the
// player, their memory) is the system's to reclaim; tearing it down piece by piece would only
// make the reader wait. The window and the audio device are closed before this.
[[noreturn]] void end_program(int status) {
  std::fflush(stdout);
  std::fflush(stderr);
  std::_Exit(status);
}

}  // namespace

int main(int argc, char** argv) {
  std::set_new_handler(out_of_memory);
  quillon::StderrDiagnostics diag;
  const std::vector<std::string> args(argv + 1, argv + argc);
  const auto command_line = quillon::parse_command_line(args);
  if (!command_line) {
    diag.line(command_line.error());
    diag.line(std::string(quillon::kQuillonUsage));
    return 1;
  }
  if (command_line->action != quillon::ProgramAction::run) {
    const std::string text = command_line->action == quillon::ProgramAction::show_help
                                 ? quillon::quillon_help_text()
                                 : quillon::version_line("quillon");
    std::fwrite(text.data(), 1, text.size(), stdout);
    return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
  }
  auto input = quillon::launch(command_line->files);
  if (!input) {
    diag.line(input.error().message);
    return input.error().exit_status;
  }
  // Saves and settings go beside the story when they can, into the reader's data directory
  // otherwise (an installed story).
  const quillon::ReaderHome home = quillon::reader_home_from_environment();
  // The start-up takes the story paths; --start-at names a dialog by them.
  const quillon::StartVariant variant = input->variant;
  quillon::StartupSettings settings = quillon::take_reader_startup_settings(*input, home);
  quillon::ShellOptions options = quillon::window_options(settings);
  // The window opens before the player reads the reader's settings file.
  options.fullscreen = quillon::fullscreen_in_user_settings(settings.user_settings_path);
  std::optional<std::vector<quillon::WatchTarget>> watched;
  if (command_line->watch) {
    watched = quillon::story_watch_targets(command_line->files, *input, settings);
  }

  // The story loads on a thread of its own while the window system and the GPU come up here.
  // Its messages are the first the program writes, so they go out as they come; the window's
  // wait until the story has loaded and the player exists, which is where they would come in a
  // start-up one step after the other. A story that fails to load, or has no way to the dialog
  // --start-at names, ends the program before the (hidden) window is ever shown.
  // Once loaded, the thread decodes the pictures of the first screen too, which the window
  // would otherwise decode one after the other before it can draw.
  quillon::prepare_window_environment();
  std::optional<std::expected<quillon::StartedStory, quillon::StartupFailure>> loaded;
  std::vector<quillon::EventId> way;
  quillon::PredecodedImages first_images;
  std::thread loader([&] {
    loaded.emplace(quillon::start_story(std::move(*input), std::move(settings), diag));
    if (!*loaded) return;
    if (command_line->start_at) {
      auto found = quillon::way_to_dialog(variant, **loaded, *command_line->start_at);
      if (!found) {
        loaded.emplace(std::unexpected(quillon::StartupFailure(std::move(found).error())));
        return;
      }
      way = std::move(*found);
    }
    if (watched) quillon::add_picture_targets(*watched, **loaded);
    first_images = quillon::predecode_images(quillon::first_screen_image_files(**loaded),
                                             quillon::kMaxPictureBytes);
  });
  quillon::CollectedDiagnostics window_messages;
  std::optional<quillon::PreparedWindow> window;
  if (auto opened = quillon::PreparedWindow::open(options, window_messages)) {
    window.emplace(std::move(*opened));
  }
  loader.join();
  auto& started = *loaded;
  if (!started) {
    diag.line(started.error().message);
    window.reset();
    end_program(started.error().exit_status);
  }
  if (window) window->adopt_images(std::move(first_images));

  // Self-voicing's speech: the speech library's voice, heard through the sound output.
  const quillon::OpenSpeech open_speech = [](quillon::SoundOutput& output,
                                             const std::string& language)
      -> std::expected<std::unique_ptr<quillon::Speech>, std::string> {
    auto voice = quillon::open_speech_voice({.language = language});
    if (!voice) return std::unexpected(std::move(voice).error());
    return std::make_unique<quillon::Speaker>(std::move(*voice), output);
  };
  const std::size_t kind = started->story.index();
  std::unique_ptr<quillon::PlayerBase> player = quillon::make_player(
      *started, [&] { return quillon::open_audio_output(diag); }, diag, open_speech);
  if (!way.empty()) player->start_at(way);
  for (std::string& line : window_messages.lines) diag.line(std::move(line));
  // Made on the heap and never destroyed: see end_program.
  auto* host = new quillon::StoryHost({.config_files = command_line->files,
                                       .home = home,
                                       .watched = std::move(watched),
                                       .open_speech = open_speech},
                                      std::move(player), kind, diag);
  const int status = window ? window->run(*host) : 1;
  // Closes the window and the display connection; the audio device closes with it.
  window.reset();
  end_program(status);
}
