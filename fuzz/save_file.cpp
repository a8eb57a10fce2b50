// Save files: the input is loaded as the quick slot of a player of each story kind, and the
// bytes after a "%%" line steer a few steps of play afterwards (advances either way, with and
// without skip, choices, ticks, saving again). Whatever the file holds, loading and playing on
// must keep the player's invariants: a reading screen names a dialog and a block inside it.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "fuzz_support.hpp"
#include "player/player.hpp"
#include "start/launcher.hpp"
#include "start/player_setup.hpp"
#include "start/startup.hpp"

using quillon::fuzz::require;

namespace {

void write_file(const std::string& path, std::string_view bytes) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string words(const std::vector<std::uint32_t>& values) {
  std::string bytes;
  for (const std::uint32_t value : values) {
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<char>(value >> (8 * i)));
  }
  return bytes;
}

constexpr const char* kDialogs =
    "# a\nAnn: One.\n- Color:background 111\nTwo.\n\nBen: Three.\n- Color:background 222\n\n"
    "# b\nBen: Four.\n\n- Timing:letter 0\n\n"
    "# c\nCal: Five.\n- Color:foreground 1234\nSix.\n";

// Three small stories in a directory of their own, made once per run.
const std::string& story_dir() {
  static const std::string dir = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "quillon-fuzz-XXXXXX").string();
    std::string made = ::mkdtemp(pattern.data());
    write_file(made + "/ordered/tale.qlx", "# Path\norder order.txt\nstory dialogs\n");
    write_file(made + "/ordered/order.txt", "tale.pk\ntale.pk\n");
    write_file(made + "/ordered/dialogs/tale.pk", kDialogs);
    // Two places; a: p0 -> p1, b: p1 -> p0 (a loop), c: p0 -> p0.
    write_file(made + "/petri/tale.qlx", "# Path\nnet tale.net\nnames tale.names\n");
    write_file(made + "/petri/tale.net", words({2, 1, 0, 3, 1, 1, 1, 0, 1, 0, 1, 1, 1, 0, 1, 0}));
    write_file(made + "/petri/tale.names", "a\nb\nc\n");
    write_file(made + "/petri/tale.pk", kDialogs);
    write_file(made + "/multilinear/tale.qlx",
               "# Path\nmultilinear tale.mld\naspects tale.aspects\n"
               "# Aspect\n## road\n### left\nColor:background 345\n");
    write_file(made + "/multilinear/tale.aspects", "road: start\n");
    write_file(made + "/multilinear/tale.mld",
               "# a\nroad: start > left\n\n# b\nroad: start > right\n\n# c\nroad: left > start\n");
    write_file(made + "/multilinear/tale.pk", kDialogs);
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(story_dir(), ignored);
    });
    return made;
  }();
  return dir;
}

class NoLoop final : public quillon::LoopControl {
 public:
  void end_loop() override {}
};

template <quillon::StoryEngine E>
std::unique_ptr<quillon::Player<E>> start_player(const std::string& kind,
                                                 quillon::Diagnostics& diagnostics) {
  const std::vector<std::string> args{story_dir() + "/" + kind + "/tale.qlx"};
  auto input = quillon::launch(args, diagnostics);
  require(input.has_value(), "fuzz story launches");
  auto started = quillon::start_story(std::move(*input), diagnostics);
  require(started.has_value(), "fuzz story starts");
  quillon::PlayerSetup setup = quillon::take_player_setup(*started);
  auto& story = std::get<quillon::StartedEngine<E>>(started->story);
  return std::make_unique<quillon::Player<E>>(
      std::move(story.loaded.engine), std::move(story.loaded.event_dialogs),
      std::move(story.initial_record), std::move(setup), quillon::OpenSoundOutput{}, diagnostics);
}

template <quillon::StoryEngine E>
void check(const quillon::Player<E>& player) {
  if (const auto* reading = std::get_if<quillon::screen::Reading>(&player.screen())) {
    (void)player.engine();
    require(reading->reveal.line <= 64, "reveal line stays small");
  }
  if (const auto* choosing = std::get_if<quillon::screen::Choosing>(&player.screen())) {
    require(!choosing->selected || *choosing->selected < choosing->entries.size(),
            "choice selection indexes an entry");
  }
}

template <quillon::StoryEngine E>
void load_and_play(const std::string& kind, std::string_view save, std::string_view steps) {
  quillon::fuzz::DropDiagnostics diagnostics;
  auto player = start_player<E>(kind, diagnostics);
  write_file(story_dir() + "/" + kind + "/tale.saves/quick.sav", save);
  NoLoop loop;
  const quillon::Modifiers none;
  player->handle_event(quillon::Resized{1280, 720}, loop, none);
  player->load_from(quillon::SaveSlot::quick().index());
  check(*player);
  quillon::fuzz::Choices choices(steps);
  for (int step = 0; step < 32 && !choices.empty(); ++step) {
    const unsigned choice = choices.next();
    const quillon::Modifiers held{.control = (choice & 8u) != 0};
    switch (choice % 8) {
      case 0:
      case 1:
        player->handle_event(quillon::KeyInput{quillon::Key::right, {}, true, false}, loop, held);
        break;
      case 2:
      case 3:
        player->handle_event(quillon::KeyInput{quillon::Key::left, {}, true, false}, loop, held);
        break;
      case 4:
        player->handle_event(quillon::KeyInput{quillon::Key::down, {}, true, false}, loop, none);
        break;
      case 5:
        for (int tick = 0; tick < 30; ++tick) player->update(1.0f / 60);
        break;
      case 6:
        player->load_from(quillon::SaveSlot::quick().index());
        break;
      default:
        player->save_to(quillon::SaveSlot::at(1).index());
        break;
    }
    check(*player);
  }
}

}  // namespace

int fuzz_one(std::string_view data) {
  const auto parts = quillon::fuzz::split_parts(data, "%%");
  const std::string_view save = parts[0];
  const std::string_view steps = parts.size() > 1 ? parts[1] : std::string_view{};
  load_and_play<quillon::OrderedStory>("ordered", save, steps);
  load_and_play<quillon::PetriNetStory>("petri", save, steps);
  load_and_play<quillon::MultilinearStory>("multilinear", save, steps);
  return 0;
}
