// A story written into a directory of its own and loaded by the start-up into a Player, brought
// to one of the screens the frame benchmarks measure: reading, a choice list, the load list.
#pragma once

#include <unistd.h>

#include <expected>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "canvas/canvas.hpp"
#include "start/launcher.hpp"
#include "start/player_setup.hpp"
#include "start/players.hpp"
#include "start/startup.hpp"

namespace quillon::bench {

inline constexpr float kTick = 1.0f / 60;

class SilentSounds final : public SoundOutput {
 public:
  void play(InterfaceSound) override {}
  void set_volume(float) override {}
  std::size_t queue_speech(std::span<const float> samples) override { return samples.size(); }
  void cut_speech() override {}
  std::size_t speech_queued() const override { return 0; }
};

class Loop final : public LoopControl {
 public:
  void end_loop() override {}
  bool set_fullscreen(bool) override { return true; }
};

// The story's files are written when it is made and removed with it; the player exists once
// start() succeeded.
template <StoryEngine E>
class StoryFrame {
 public:
  explicit StoryFrame(const std::vector<std::pair<std::string, std::string>>& files)
      : directory_(std::filesystem::temp_directory_path() /
                   ("quillon-bench-frames-" + std::to_string(::getpid()) + "-" +
                    std::to_string(counter_++))) {
    for (const auto& [name, text] : files) {
      const auto path = directory_ / name;
      std::filesystem::create_directories(path.parent_path());
      std::ofstream(path, std::ios::binary) << text;
    }
  }
  ~StoryFrame() { std::filesystem::remove_all(directory_); }
  StoryFrame(const StoryFrame&) = delete;
  StoryFrame& operator=(const StoryFrame&) = delete;

  const std::filesystem::path& directory() const { return directory_; }

  // Empty when loading succeeded; the error otherwise. The player learns a 1280x720 window.
  std::string start() {
    const std::vector<std::string> args{(directory_ / "tale.qlx").string()};
    auto input = launch(args);
    if (!input) return input.error().message;
    auto started = start_story(std::move(*input), diagnostics_);
    if (!started) return started.error().message;
    PlayerSetup setup = take_player_setup(*started);
    auto& story = std::get<StartedEngine<E>>(started->story);
    player_ = std::make_unique<Player<E>>(
        std::move(story.engine), std::move(story.event_dialogs), std::move(story.initial_record),
        std::move(setup), [] { return std::make_unique<SilentSounds>(); }, diagnostics_);
    event(Resized{1280, 720});
    return {};
  }
  void event(const WindowEvent& e) { player_->handle_event(e, loop_, modifiers_); }
  void key(Key k, bool control = false) {
    modifiers_.control = control;
    event(KeyInput{k, k == Key::character ? "o" : "", true, false});
    modifiers_.control = false;
  }
  void ticks(int count, float dt = kTick) {
    for (int i = 0; i < count; ++i) player_->update(dt);
  }
  // One frame as the loop makes it: a tick, then the draw.
  void frame(Canvas& canvas) {
    player_->update(kTick);
    player_->draw(canvas);
  }
  const Player<E>& player() const { return *player_; }
  // Back to the title with the story in its initial state.
  void reset() { player_->reset_story(); }

 private:
  static inline int counter_ = 0;
  std::filesystem::path directory_;
  CollectedDiagnostics diagnostics_;
  Loop loop_;
  Modifiers modifiers_;
  std::unique_ptr<Player<E>> player_;
};

template <StoryEngine E>
using Screen = std::expected<std::unique_ptr<StoryFrame<E>>, std::string>;

// Reading, over two image layers (layer0.png and layer1.png, which the caller provides): the
// first three lines of the block appear at once, the fourth is revealed a letter every
// `letter_seconds`, and `more_letters` letters of it are shown after it has begun.
inline Screen<OrderedStory> reading_screen(const std::string& letter_seconds, int more_letters) {
  auto story = std::make_unique<
      StoryFrame<OrderedStory>>(std::vector<std::pair<std::string, std::string>>{
      {"tale.qlx", "# Timing\nline 0\nletter 0.0001\n"},
      {"tale.pk",
       "Ann: The lantern swung in the wind while the ferryman counted the *coins* twice, as if "
       "the river itself might /cheat/ him out of the fare.\n"
       "- Image:Back:day layer0.png\n- Image:Front:day layer1.png\n"
       "- Object:Background:image Back\n- Object:Character:image Front\n"
       "\"Across, then,\" he said at last, and pushed off into the `grey` water that "
       "swallowed the light of the lantern whole.\n"
       "Nobody spoke until the _far bank_ rose out of the ~fog~ mist, black and wet and "
       "nearer than anyone had thought.\n"
       "- Timing:letter " +
           letter_seconds +
           "\n"
           "Then the boat touched the stones, and the *ferryman* held out his hand for the "
           "second coin he had never asked for before, and nobody on the bank said a word about "
           "it, not then and not for years after.\n"},
  });
  if (std::string error = story->start(); !error.empty()) return std::unexpected(error);
  story->key(Key::right);  // New
  // Three lines shown, in steps so short that the fourth starts at its own pace (a step runs at
  // the pace it began with), then more of the fourth.
  story->ticks(2000, 0.0005f);
  story->ticks(more_letters, std::stof(letter_seconds));
  if (!std::holds_alternative<screen::Reading>(story->player().screen())) {
    return std::unexpected(std::string("not reading"));
  }
  return story;
}

// A multilinear story whose first choice is six events.
inline Screen<MultilinearStory> choice_screen() {
  std::string description, dialogs;
  for (int i = 0; i < 6; ++i) {
    const std::string name = "Way " + std::to_string(i);
    description += "# " + name + "\nroad: start > end" + std::to_string(i) + "\n\n";
    dialogs += "# " + name + "\nAnn: Take the road that winds towards the " + std::to_string(i) +
               "th hill, past the mill and the *old* well.\n\n";
  }
  auto story = std::make_unique<StoryFrame<MultilinearStory>>(
      std::vector<std::pair<std::string, std::string>>{
          {"tale.qlx", "# Path\nmultilinear tale.mld\naspects tale.aspects\n"},
          {"tale.aspects", "road: start\n"},
          {"tale.mld", description},
          {"tale.pk", dialogs},
      });
  if (std::string error = story->start(); !error.empty()) return std::unexpected(error);
  story->key(Key::right);  // New: the six events are the first choice
  if (!std::holds_alternative<screen::Choosing>(story->player().screen())) {
    return std::unexpected(std::string("no choice list"));
  }
  return story;
}

// The title with the load list open over it, six slots saved.
inline Screen<OrderedStory> load_list_screen() {
  std::vector<std::pair<std::string, std::string>> files = {
      {"tale.qlx", "# Title\ntitle The Ferry\n"},
      {"tale.pk", "Ann: Across the river.\n"},
  };
  for (int slot = 1; slot <= 6; ++slot) {
    files.emplace_back("tale.saves/" + std::to_string(slot) + ".sav", std::string(8, '\0') + '\0');
  }
  auto story = std::make_unique<StoryFrame<OrderedStory>>(files);
  if (std::string error = story->start(); !error.empty()) return std::unexpected(error);
  story->key(Key::character, true);  // Ctrl+O: the load list
  if (!std::holds_alternative<overlay::LoadList>(story->player().current_overlay())) {
    return std::unexpected(std::string("no load list"));
  }
  return story;
}

}  // namespace quillon::bench
