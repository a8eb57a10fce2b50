// Frame budgets of the player's screens at 1280x720: one tick of update plus the draw of the
// whole frame into a RecordingCanvas (real font metrics and line breaking, no rasterising), as
// the frame loop calls them every frame. The screens: reading, with two window-sized image
// layers, the default box with four wrapped lines of markup while the last is revealed, and the
// toolbar; a choice list of six entries; the load list of six save slots.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "canvas/recording_canvas.hpp"
#include "player/player.hpp"
#include "start/launcher.hpp"
#include "start/player_setup.hpp"
#include "start/startup.hpp"

namespace quillon {
namespace {

constexpr float kTick = 1.0f / 60;

class SilentSounds final : public SoundOutput {
 public:
  void play(InterfaceSound) override {}
};

class Loop final : public LoopControl {
 public:
  void end_loop() override {}
};

// A story written into a directory of its own, loaded by the start-up into a Player of kind E,
// with the canvas it draws on.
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

  // Empty when loading failed; the error otherwise.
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
    auto canvas = RecordingCanvas::create({1280, 720});
    if (!canvas) return canvas.error();
    canvas_.emplace(std::move(*canvas));
    canvas_->add_image((directory_ / "layer0.png").string(), 1920, 1080);
    canvas_->add_image((directory_ / "layer1.png").string(), 1920, 1080);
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
  void frame() {
    canvas_->take_calls();
    player_->update(kTick);
    player_->draw(*canvas_);
  }
  const Player<E>& player() const { return *player_; }
  const RecordingCanvas& canvas() const { return *canvas_; }

 private:
  static inline int counter_ = 0;
  std::filesystem::path directory_;
  CollectedDiagnostics diagnostics_;
  Loop loop_;
  Modifiers modifiers_;
  std::unique_ptr<Player<E>> player_;
  std::optional<RecordingCanvas> canvas_;
};

template <StoryEngine E>
void run_frames(benchmark::State& state, StoryFrame<E>& story) {
  for (auto _ : state) {
    story.frame();
    benchmark::DoNotOptimize(story.canvas().calls().data());
  }
  std::size_t images = 0, texts = 0;
  for (const DrawCall& call : story.canvas().calls()) {
    images += std::holds_alternative<recorded::FillImageRect>(call);
    texts += std::holds_alternative<recorded::Text>(call);
  }
  state.counters["draw_calls"] = static_cast<double>(story.canvas().calls().size());
  state.counters["images"] = static_cast<double>(images);
  state.counters["texts"] = static_cast<double>(texts);
}

void BM_ReadingFrame(benchmark::State& state) {
  // The first three lines appear at once; the fourth reveals a letter every thousand seconds, so
  // it stays half shown through the whole measurement.
  StoryFrame<OrderedStory> story({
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
       "- Timing:letter 1000\n"
       "Then the boat touched the stones, and the *ferryman* held out his hand for the "
       "second coin he had never asked for before.\n"},
  });
  if (const std::string error = story.start(); !error.empty()) {
    state.SkipWithError(error.c_str());
    return;
  }
  story.key(Key::right);  // New
  // Three lines shown, in steps so short that the fourth starts at its own pace (a step runs at
  // the pace it began with), then half of the fourth.
  story.ticks(2000, 0.0005f);
  story.ticks(50, 1000.0f);
  if (!std::holds_alternative<screen::Reading>(story.player().screen())) {
    state.SkipWithError("not reading");
    return;
  }
  run_frames(state, story);
  const RevealState& reveal = std::get<screen::Reading>(story.player().screen()).reveal;
  state.counters["revealing_line"] = reveal.revealing ? static_cast<double>(reveal.line) : -1;
  state.counters["letters_shown"] = static_cast<double>(reveal.shown);
}
BENCHMARK(BM_ReadingFrame)->Unit(benchmark::kMicrosecond);

void BM_ChoiceFrame(benchmark::State& state) {
  std::string description, dialogs;
  for (int i = 0; i < 6; ++i) {
    const std::string name = "Way " + std::to_string(i);
    description += "# " + name + "\nroad: start > end" + std::to_string(i) + "\n\n";
    dialogs += "# " + name + "\nAnn: Take the road that winds towards the " + std::to_string(i) +
               "th hill, past the mill and the *old* well.\n\n";
  }
  StoryFrame<MultilinearStory> story({
      {"tale.qlx", "# Path\nmultilinear tale.mld\naspects tale.aspects\n"},
      {"tale.aspects", "road: start\n"},
      {"tale.mld", description},
      {"tale.pk", dialogs},
  });
  if (const std::string error = story.start(); !error.empty()) {
    state.SkipWithError(error.c_str());
    return;
  }
  story.key(Key::right);  // New: the six events are the first choice
  if (!std::holds_alternative<screen::Choosing>(story.player().screen())) {
    state.SkipWithError("no choice list");
    return;
  }
  run_frames(state, story);
}
BENCHMARK(BM_ChoiceFrame)->Unit(benchmark::kMicrosecond);

void BM_LoadListFrame(benchmark::State& state) {
  std::vector<std::pair<std::string, std::string>> files = {
      {"tale.qlx", "# Title\ntitle The Ferry\n"},
      {"tale.pk", "Ann: Across the river.\n"},
  };
  for (int slot = 1; slot <= 6; ++slot) {
    files.emplace_back("tale.saves/" + std::to_string(slot) + ".sav", std::string(8, '\0') + '\0');
  }
  StoryFrame<OrderedStory> story(files);
  if (const std::string error = story.start(); !error.empty()) {
    state.SkipWithError(error.c_str());
    return;
  }
  story.key(Key::character, true);  // Ctrl+O: the load list
  if (!std::holds_alternative<overlay::LoadList>(story.player().current_overlay())) {
    state.SkipWithError("no load list");
    return;
  }
  run_frames(state, story);
}
BENCHMARK(BM_LoadListFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace quillon
