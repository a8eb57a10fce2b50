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
#include "player_story.hpp"

using quillon::fuzz::NoLoop;
using quillon::fuzz::require;
using quillon::fuzz::start_player;
using quillon::fuzz::story_dir;
using quillon::fuzz::write_story_file;

namespace {

template <quillon::StoryEngine E>
void check(const quillon::Player<E>& player) {
  if (const auto* reading = std::get_if<quillon::screen::Reading>(&player.screen())) {
    const auto dialog = player.dialogs().find(reading->event);
    require(dialog != player.dialogs().end(), "a dialog is read only for an event that has one");
    require(reading->block < dialog->second.blocks.size(), "the block is inside its dialog");
    const auto& lines = dialog->second.blocks[reading->block].lines;
    require(!reading->reveal.revealing || reading->reveal.line < lines.size(),
            "a line being revealed is inside its block");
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
  write_story_file(story_dir() + "/" + kind + "/tale.saves/quick.sav", save);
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
