/*
 * Keeps a story running while its files change. Each update passes time to the player and, when
 * watching, waits for a quiet spell after a change; that or the player's own request leads to
 * reload, which runs the whole start-up again and swaps the player only once the story has loaded.
 * The replaced player is parked in retired_ until the next draw, where a canvas is at hand to
 * release its images. The files to watch are gathered in two parts, from the launch input before
 * it is consumed and from the loaded story.
 */
#include "start/story_host.hpp"

#include <algorithm>
#include <set>
#include <utility>

#include "start/player_setup.hpp"
#include "start/players.hpp"
#include "util/paths.hpp"

namespace quillon {
namespace {

// Passes every line on and keeps them, so that the first can be shown as a notice.
class KeptMessages final : public Diagnostics {
 public:
  explicit KeptMessages(Diagnostics& next) : next_(next) {}
  void line(std::string text) override { line_at({}, std::move(text)); }
  void line_at(const SourcePlace& place, std::string text) override {
    // Copied first, because the next line moves the text away.
    lines.push_back(text);
    next_.line_at(place, std::move(text));
  }
  std::vector<std::string> lines;

 private:
  Diagnostics& next_;
};

// A configuration key that names a picture: Image:<group>:<variant>, bound to a character or
// an aspect value or not.
bool names_picture(std::string_view key) {
  return key.starts_with("Image:") || key.find(":Image:") != std::string_view::npos;
}

// The text of an image change, or null when the change targets something else, has no value or
// holds another type. The pointer leads into the change, so it may be used only while the change
// lives.
const std::string* picture_text(const SettingChange& change) {
  if (!std::holds_alternative<ImageKey>(change.key.target) || !change.value) return nullptr;
  return std::get_if<std::string>(&*change.value);
}

void add_file(std::vector<WatchTarget>& targets, std::string path) {
  targets.push_back({std::move(path), {}});
}

void add_tree(std::vector<WatchTarget>& targets, std::string path, std::string extension) {
  targets.push_back({std::move(path), {std::move(extension)}});
}

}  // namespace

std::unique_ptr<PlayerBase> make_player(StartedStory& story, const OpenSoundOutput& open_sounds,
                                        Diagnostics& diagnostics, OpenSpeech open_speech) {
  // The setup is taken while the story is still whole, before the engine and the dialogs are moved
  // out of it.
  PlayerSetup setup = take_player_setup(story);
  return std::visit(
      [&](auto& started) -> std::unique_ptr<PlayerBase> {
        using Engine = std::decay_t<decltype(started.engine)>;
        return std::make_unique<Player<Engine>>(std::move(started.engine),
                                                std::move(started.event_dialogs),
                                                std::move(started.initial_record), std::move(setup),
                                                open_sounds, diagnostics, std::move(open_speech));
      },
      story.story);
}

std::vector<WatchTarget> story_watch_targets(std::span<const std::string> config_files,
                                             const LaunchInput& input,
                                             const StartupSettings& settings) {
  std::vector<WatchTarget> targets;
  for (const std::string& file : config_files) add_file(targets, file);
  add_tree(targets, settings.story_path, "pk");
  std::visit(
      [&](const auto& paths) {
        using P = std::decay_t<decltype(paths)>;
        if constexpr (std::is_same_v<P, OrderedPaths>) {
          add_file(targets, paths.order);
        } else if constexpr (std::is_same_v<P, PetriPaths>) {
          add_file(targets, paths.net);
          add_file(targets, paths.names);
        } else if constexpr (std::is_same_v<P, MultilinearPaths>) {
          add_tree(targets, paths.description, "mld");
          if (paths.aspects) add_file(targets, *paths.aspects);
        }
      },
      input.variant);
  if (const std::string* layout = input.config.find(kDialogLayoutKey)) {
    add_file(targets, join_path(input.base_dir, *layout));
  }
  // A set, so that a picture named by several keys is added once.
  std::set<std::string> pictures;
  for (const auto& [key, value] : input.config.entries()) {
    if (names_picture(key) && !value.empty()) pictures.insert(join_path(settings.image_dir, value));
  }
  for (const std::string& picture : pictures) add_file(targets, picture);
  return targets;
}

void add_picture_targets(std::vector<WatchTarget>& targets, const StartedStory& story) {
  std::set<std::string> pictures;
  const auto add = [&](const SettingChange& change) {
    if (const std::string* text = picture_text(change); text && !text->empty()) {
      pictures.insert(join_path(story.settings.image_dir, *text));
    }
  };
  for (const auto& values : story.aspect_settings.changes) {
    for (const auto& changes : values) {
      for (const SettingChange& change : changes) add(change);
    }
  }
  std::visit(
      [&](const auto& started) {
        for (const auto& [event, script] : started.event_dialogs) {
          for (const KeyChanges& entry : script.changes) {
            for (std::size_t n = 0; n < entry.values.size(); ++n) add(entry.change(n));
          }
        }
      },
      story.story);
  for (const std::string& picture : pictures) add_file(targets, picture);
}

StoryHost::StoryHost(StoryHostOptions options, std::unique_ptr<PlayerBase> player, std::size_t kind,
                     Diagnostics& diagnostics)
    : options_(std::move(options)),
      player_(std::move(player)),
      kind_(kind),
      diagnostics_(diagnostics) {
  if (options_.watched) watch_.emplace(*options_.watched, diagnostics_);
}

StoryHost::~StoryHost() = default;

void StoryHost::update(float dt) {
  player_->update(dt);
  if (!watch_) return;
  // The quiet is measured on the clock, not in updates: after the frame loop has slept, it runs
  // the updates it slept through one after the other, with no time between them.
  const auto now = options_.clock();
  // Each further change restarts the wait: with changes seen at 0 and 150 ms, the reload comes at
  // the first update from 350 ms on, not at 200.
  if (watch_->changed()) {
    last_change_ = now;
  } else if (last_change_ && now - *last_change_ >= kWatchQuiet) {
    // Cleared first, otherwise the next quiet update would reload again.
    last_change_.reset();
    reload();
  }
}

std::chrono::nanoseconds StoryHost::next_update_due() const {
  const std::chrono::nanoseconds due = player_->next_update_due();
  if (!watch_) return due;
  if (!last_change_) return std::min(due, kWatchPollPeriod);
  // With a change waiting, the rest of the quiet decides: 50 ms after the change 150 ms are left,
  // so a player due in 400 ms is updated in 150, and one due in 16 ms in 16. A quiet already over
  // gives zero.
  const auto quiet_left = *last_change_ + kWatchQuiet - options_.clock();
  return std::clamp(quiet_left, std::chrono::nanoseconds{0}, due);
}

void StoryHost::handle_event(const WindowEvent& event, LoopControl& loop,
                             const Modifiers& modifiers) {
  player_->handle_event(event, loop, modifiers);
  if (player_->reload_requested()) {
    // Taken before the reload: when loading fails this same player stays, and a request still set
    // would reload again at the next event.
    player_->take_reload_request();
    reload();
  }
}

void StoryHost::draw(Canvas& canvas) {
  // The release needs a canvas, so replaced players wait here for the first frame after the swap.
  for (const auto& retired : retired_) retired->release_images(canvas);
  retired_.clear();
  player_->draw(canvas);
}

// Both failure returns come before hand_over, so a story that does not load leaves the running
// player in place with nothing taken from it.
bool StoryHost::reload() {
  ++reloads_;
  KeptMessages messages(diagnostics_);
  const auto failed = [&](const StartupFailure& failure) {
    messages.line(failure.message);
    player_->notify(failure.message);
    return false;
  };
  auto input = launch(options_.config_files);
  if (!input) return failed(input.error());
  StartupSettings settings = take_reader_startup_settings(*input, options_.home);
  if (watch_) {
    // The files as they now stand are watched from before they are read, whether the story
    // loads or not: the next change may mend it.
    watch_.emplace(story_watch_targets(options_.config_files, *input, settings), diagnostics_);
  }
  auto started = start_story(std::move(*input), std::move(settings), messages);
  // The pictures of dialogs and aspect settings are known only from a loaded story; after a
  // failure just the files gathered from the launch are watched.
  if (watch_ && started) {
    std::vector<WatchTarget> pictures;
    add_picture_targets(pictures, *started);
    watch_->add(pictures);
  }
  if (!started) return failed(started.error());

  PlayerHandOver handed = player_->hand_over();
  const std::size_t kind = started->story.index();
  // player_ is still the old player here, so the lambda passes its sound output on. The new player
  // gets diagnostics_ and not `messages`, which ends with this function.
  std::unique_ptr<PlayerBase> next = make_player(
      *started, [&] { return player_->release_sounds(); }, diagnostics_, options_.open_speech);
  next->take_window_from(*player_);
  // The && keeps take_over from being called with the hand-over of another kind; such a reload
  // goes back to the title.
  const bool kept = kind == kind_ && next->take_over(handed);
  retired_.push_back(std::move(player_));
  player_ = std::move(next);
  kind_ = kind;
  player_->notify(std::string(kept ? kReloadedText : kPlaceLostText));
  // The first warning of the loading, as the reader would otherwise miss it.
  if (!messages.lines.empty()) player_->notify(messages.lines.front());
  return true;
}

}  // namespace quillon
