// The small stories the player fuzz targets play: one of each kind, written once per run into
// a temporary directory, and a player of a kind started on one of them.
#pragma once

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
#include "start/launcher.hpp"
#include "start/player_setup.hpp"
#include "start/players.hpp"
#include "start/startup.hpp"

namespace quillon::fuzz {

inline void write_story_file(const std::string& path, std::string_view bytes) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string words(const std::vector<std::uint32_t>& values) {
  std::string bytes;
  for (const std::uint32_t value : values) {
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<char>(value >> (8 * i)));
  }
  return bytes;
}

inline constexpr const char* kDialogs =
    "# a\nAnn: One.\n- Color:background 111\nTwo.\n\nBen: Three.\n- Color:background 222\n\n"
    "# b\nBen: Four.\n\n- Timing:letter 0\n\n"
    "# c\nCal: Five.\n- Color:foreground 1234\nSix.\n";

// Three small stories in a directory of their own, made once per run.
inline const std::string& story_dir() {
  // Never destroyed: the exit handler below removes the directory after static destructors
  // may already have run.
  static const std::string& dir = *new std::string([] {
    std::string pattern = (std::filesystem::temp_directory_path() / "quillon-fuzz-XXXXXX").string();
    std::string made = ::mkdtemp(pattern.data());
    write_story_file(made + "/ordered/tale.qlx", "# Path\norder order.txt\nstory dialogs\n");
    write_story_file(made + "/ordered/order.txt", "tale.pk\ntale.pk\n");
    write_story_file(made + "/ordered/dialogs/tale.pk", kDialogs);
    // Two places; a: p0 -> p1, b: p1 -> p0 (a loop), c: p0 -> p0.
    write_story_file(made + "/petri/tale.qlx", "# Path\nnet tale.net\nnames tale.names\n");
    write_story_file(made + "/petri/tale.net",
                     words({2, 1, 0, 3, 1, 1, 1, 0, 1, 0, 1, 1, 1, 0, 1, 0}));
    write_story_file(made + "/petri/tale.names", "a\nb\nc\n");
    write_story_file(made + "/petri/tale.pk", kDialogs);
    write_story_file(made + "/multilinear/tale.qlx",
                     "# Path\nmultilinear tale.mld\naspects tale.aspects\n"
                     "# Aspect\n## road\n### left\nColor:background 345\n");
    write_story_file(made + "/multilinear/tale.aspects", "road: start\n");
    write_story_file(
        made + "/multilinear/tale.mld",
        "# a\nroad: start > left\n\n# b\nroad: start > right\n\n# c\nroad: left > start\n");
    write_story_file(made + "/multilinear/tale.pk", kDialogs);
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(story_dir(), ignored);
    });
    return made;
  }());
  return dir;
}

class NoLoop final : public quillon::LoopControl {
 public:
  void end_loop() override {}
  bool set_fullscreen(bool) override { return true; }
};

template <quillon::StoryEngine E>
std::unique_ptr<quillon::Player<E>> start_player(const std::string& kind,
                                                 quillon::Diagnostics& diagnostics) {
  const std::vector<std::string> args{story_dir() + "/" + kind + "/tale.qlx"};
  auto input = quillon::launch(args);
  require(input.has_value(), "fuzz story launches");
  auto started = quillon::start_story(std::move(*input), diagnostics);
  require(started.has_value(), "fuzz story starts");
  quillon::PlayerSetup setup = quillon::take_player_setup(*started);
  auto& story = std::get<quillon::StartedEngine<E>>(started->story);
  return std::make_unique<quillon::Player<E>>(
      std::move(story.engine), std::move(story.event_dialogs), std::move(story.initial_record),
      std::move(setup), quillon::OpenSoundOutput{}, diagnostics);
}

}  // namespace quillon::fuzz
