// A story written into a temporary directory, loaded by the start-up and played by a Player as
// the frame loop would drive it, with the sounds it plays recorded; and the fixture of the
// player's tests that read such a story.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "canvas/recording_canvas.hpp"
#include "start/launcher.hpp"
#include "start/player_setup.hpp"
#include "start/players.hpp"
#include "start/startup.hpp"
#include "support/story_files.hpp"
#include "support/temp_dir.hpp"

namespace quillon {

constexpr float kTick = 1.0f / 60;

class RecordedSounds final : public SoundOutput {
 public:
  RecordedSounds(std::vector<InterfaceSound>& played, float& volume)
      : played_(played), volume_(volume) {}
  void play(InterfaceSound sound) override { played_.push_back(sound); }
  void set_volume(float gain) override { volume_ = gain; }
  // Speech goes to the fake speech of the tests, never here.
  std::size_t queue_speech(std::span<const float> samples) override { return samples.size(); }
  void cut_speech() override {}
  std::size_t speech_queued() const override { return 0; }

 private:
  std::vector<InterfaceSound>& played_;
  float& volume_;
};

// Self-voicing's speech, recorded: every utterance said, and whether one is still being heard
// (from its say() until the test lets it end, or until it is stopped).
struct SpokenLog {
  std::vector<std::string> said;
  bool speaking = false;
  int stops = 0;
  // Unavailable: opening the speech fails with this.
  std::optional<std::string> refuse;
  int opened = 0;
};

class FakeSpeech final : public Speech {
 public:
  explicit FakeSpeech(SpokenLog& log) : log_(log) {}
  void say(std::string_view text) override {
    log_.said.emplace_back(text);
    log_.speaking = !text.empty();
  }
  void stop() override {
    ++log_.stops;
    log_.speaking = false;
  }
  bool speaking() const override { return log_.speaking; }
  void update() override {}

 private:
  SpokenLog& log_;
};

class Loop final : public LoopControl {
 public:
  void end_loop() override { ended = true; }
  bool set_fullscreen(bool on) override {
    fullscreen_requests.push_back(on);
    if (!refuse_fullscreen && window_fullscreen) window_fullscreen = on;
    return !refuse_fullscreen;
  }
  std::optional<bool> fullscreen() const override { return window_fullscreen; }
  bool ended = false;
  std::vector<bool> fullscreen_requests;
  bool refuse_fullscreen = false;  // as a window system that cannot switch
  // The window's state as the window system tells it; nothing when it cannot tell.
  std::optional<bool> window_fullscreen;
};

// A story written into a temporary directory (tale.qlx, or the main file named, and whatever
// else the test adds), loaded by the start-up and played by a Player of kind E in a 1280 x 720
// window (unit 80).
template <StoryEngine E>
class Reader {
 public:
  explicit Reader(const test_support::TempDir& dir, std::string main_file = "tale.qlx")
      : dir_(dir), main_file_(std::move(main_file)) {}

  void start() {
    const std::vector<std::string> args{dir_.path() + "/" + main_file_};
    auto input = launch(args);
    ASSERT_TRUE(input);
    auto started = start_story(std::move(*input), diagnostics);
    ASSERT_TRUE(started) << started.error().message;
    PlayerSetup setup = take_player_setup(*started);
    auto& story = std::get<StartedEngine<E>>(started->story);
    player = std::make_unique<Player<E>>(
        std::move(story.engine), std::move(story.event_dialogs), std::move(story.initial_record),
        std::move(setup), [this] { return std::make_unique<RecordedSounds>(sounds, volume); },
        diagnostics,
        [this](SoundOutput&,
               const std::string& language) -> std::expected<std::unique_ptr<Speech>, std::string> {
          ++speech.opened;
          speech_language = language;
          if (speech.refuse) return std::unexpected(*speech.refuse);
          return std::make_unique<FakeSpeech>(speech);
        });
    event(Resized{1280, 720});
  }

  void event(const WindowEvent& e) {
    if (std::holds_alternative<CursorMoved>(e)) pointer_reported_ = true;
    player->handle_event(e, loop, modifiers);
  }
  void key(Key k, std::string text = {}) { event(KeyInput{k, std::move(text), true, false}); }
  void control_key(char c, bool shift = false) {
    modifiers = {.shift = shift, .control = true};
    key(Key::character, std::string(1, c));
    modifiers = {};
  }
  void right() { key(Key::right); }
  void left() { key(Key::left); }
  void skip_right() {
    modifiers.control = true;
    key(Key::right);
    modifiers.control = false;
  }
  // Moves the pointer to a point given in view units from the window centre. The window's first
  // report only tells where the pointer rests, so a pointer not reported yet is first reported
  // resting in the window's top-left corner.
  void point_at(float x, float y) {
    if (!pointer_reported_) event(CursorMoved{0, 0});
    event(CursorMoved{640 + x * 80, 360 + y * 80});
  }
  // The wheel turned by notches, positive away from the reader.
  void wheel(int notches) { event(WheelTurned{notches}); }
  void click(MouseButton button = MouseButton::left) { event(MouseInput{button, true}); }
  void ticks(int count) {
    for (int i = 0; i < count; ++i) player->update(kTick);
  }
  void seconds(float s) { ticks(static_cast<int>(std::lround(s * 60))); }
  // One frame as the window would get it, recorded.
  RecordingCanvas frame() {
    auto created = RecordingCanvas::create({1280, 720});
    EXPECT_TRUE(created) << created.error();
    RecordingCanvas canvas = std::move(created).value();  // a canvas not created ends the test
    player->draw(canvas);
    return canvas;
  }

  const Screen& screen() const { return player->screen(); }
  template <typename S>
  bool on() const {
    return std::holds_alternative<S>(screen());
  }
  const screen::Reading& reading() const { return std::get<screen::Reading>(screen()); }
  Color background() const { return player->scene().color(ColorSlot{ColorArea::background}, ""); }
  template <typename O>
  bool overlay() const {
    return std::holds_alternative<O>(player->current_overlay());
  }
  std::vector<MenuItemKind> title_items() const {
    std::vector<MenuItemKind> kinds;
    for (const MenuItem& item : std::get<screen::Title>(screen()).menu.items) {
      kinds.push_back(item.kind);
    }
    return kinds;
  }

  CollectedDiagnostics diagnostics;
  std::vector<InterfaceSound> sounds;
  SpokenLog speech;
  std::string speech_language;
  float volume = -1;  // as last handed to the sound output; -1 before
  Loop loop;
  Modifiers modifiers;
  std::unique_ptr<Player<E>> player;

 private:
  const test_support::TempDir& dir_;
  std::string main_file_;
  bool pointer_reported_ = false;
};

// The story's temporary directory, whose files the test writes (support/story_files.hpp), and a
// Reader of kind E over it, which the test starts.
template <StoryEngine E>
struct ReaderTest : ::testing::Test {
  test_support::TempDir dir;
  Reader<E> reader{dir};
};

}  // namespace quillon
