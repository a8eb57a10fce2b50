// The frame loop's client for a whole run: it holds the player of the story as it was last
// loaded and loads the story again from its files when the reader presses F5 or, with --watch,
// when one of them changes. The new player is made by the same start-up as the first, possibly
// of another kind (the author changed the story paths), and takes over the reader's place from
// the old one; the window, the GPU and the fonts stay as they are, and so does the sound output.
// A story that no longer loads leaves the old player running, with the reason as a notice.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "canvas/frame_client.hpp"
#include "player/player_base.hpp"
#include "start/launcher.hpp"
#include "start/reader_files.hpp"
#include "start/startup.hpp"
#include "util/diagnostics.hpp"
#include "util/file_watch.hpp"

namespace quillon {

// How long the story's files must stay unchanged before a change is acted on: an editor's save
// or a copy of many files is a burst of changes, and it is loaded once, after it.
inline constexpr std::chrono::nanoseconds kWatchQuiet = std::chrono::milliseconds(200);
// How often the watched files are looked at while the player has nothing to do: the frame loop
// sleeps until the player's next timer, and no longer than this with --watch.
inline constexpr std::chrono::nanoseconds kWatchPollPeriod = std::chrono::milliseconds(100);

// The texts of the notices about loading again.
inline constexpr std::string_view kReloadedText = "Story reloaded";
inline constexpr std::string_view kPlaceLostText =
    "Story reloaded: the place no longer fits the story, back to the title";

// The player of the started story's kind, made from it: the story is moved from.
std::unique_ptr<PlayerBase> make_player(StartedStory& story, const OpenSoundOutput& open_sounds,
                                        Diagnostics& diagnostics, OpenSpeech open_speech = {});

// The files of a story that a change reloads for: the configuration files, the story path
// (a dialog file, or a tree of them), the files of its kind (order, net, names, the description
// tree, aspects), the dialog layout file and the pictures the configuration names. Taken from
// the launch before the start-up consumes it.
std::vector<WatchTarget> story_watch_targets(std::span<const std::string> config_files,
                                             const LaunchInput& input,
                                             const StartupSettings& settings);
// Adds the pictures the dialogs and the aspect settings of the started story name.
void add_picture_targets(std::vector<WatchTarget>& targets, const StartedStory& story);

struct StoryHostOptions {
  std::vector<std::string> config_files;  // as the command line named them
  ReaderHome home;                        // where the reader's files go (reader_files.hpp)
  // --watch: the files to watch, as story_watch_targets gave them for the first load; none
  // without --watch.
  std::optional<std::vector<WatchTarget>> watched;
  // Self-voicing's speech for the players of the reloads, as the first player had it.
  OpenSpeech open_speech = {};
  // The monotonic clock the quiet after a change is measured by; tests pass their own.
  std::function<std::chrono::nanoseconds()> clock = [] {
    return std::chrono::steady_clock::now().time_since_epoch();
  };
};

class StoryHost final : public FrameClient {
 public:
  // `kind` is the index of the first player's kind in AnyStartedEngine.
  StoryHost(StoryHostOptions options, std::unique_ptr<PlayerBase> player, std::size_t kind,
            Diagnostics& diagnostics);
  ~StoryHost() override;

  void update(float dt) override;
  void handle_event(const WindowEvent& event, LoopControl& loop,
                    const Modifiers& modifiers) override;
  void draw(Canvas& canvas) override;
  // The player's, and with --watch no later than the next look at the files (or the end of the
  // quiet after a change).
  std::chrono::nanoseconds next_update_due() const override;

  // Loads the story again from its files and puts the new player in place of the old, with the
  // reader's place when it still fits ("Story reloaded"), at the title otherwise
  // (kPlaceLostText). Every message goes to the diagnostics; a story that does not load keeps
  // the old player, which shows the message that stopped it as a notice. True when the new
  // player is in place.
  bool reload();

  PlayerBase& player() { return *player_; }
  // How many times the story was loaded again, failures included.
  std::size_t reloads() const { return reloads_; }

 private:
  StoryHostOptions options_;
  std::unique_ptr<PlayerBase> player_;
  std::size_t kind_;
  Diagnostics& diagnostics_;
  // Players replaced since the last frame: their pictures are released on the next canvas.
  std::vector<std::unique_ptr<PlayerBase>> retired_;
  std::optional<FileWatch> watch_;
  // The time of the last change seen, while the story waits to be loaded again.
  std::optional<std::chrono::nanoseconds> last_change_;
  std::size_t reloads_ = 0;
};

}  // namespace quillon
