// The player under a stream of window events: every input byte picks one event (a key with or
// without modifiers, a pointer move, a click or a turn of the wheel, a resize, possibly to
// nothing, a close request), a few ticks or a redraw, for a player of each story kind. Whatever
// the order, the player must never crash, never loop without end, and never draw a coordinate
// that is not a number.
#include <cmath>
#include <string_view>
#include <variant>

#include "canvas/recording_canvas.hpp"
#include "fuzz_support.hpp"
#include "player_story.hpp"

using quillon::fuzz::require;

namespace {

// Indexed by `arg % 10`. `character` sits at index 7, so args 7, 17, 27 and so on are the ones
// that also pick a letter.
constexpr quillon::Key kKeys[] = {
    quillon::Key::right,   quillon::Key::left,      quillon::Key::up,    quillon::Key::down,
    quillon::Key::escape,  quillon::Key::enter,     quillon::Key::space, quillon::Key::character,
    quillon::Key::page_up, quillon::Key::page_down,
};
constexpr char kLetters[] = {'h', 'o', 's', 'x', 'H', 'S'};

// Infinity fails here as well as NaN, so an overflowed coordinate is also caught.
bool finite(quillon::Rect rect) {
  return std::isfinite(rect.x) && std::isfinite(rect.y) && std::isfinite(rect.width) &&
         std::isfinite(rect.height);
}

void check_frame(const quillon::RecordingCanvas& canvas) {
  for (const quillon::DrawCall& call : canvas.calls()) {
    std::visit(
        [](const auto& drawn) {
          using T = std::decay_t<decltype(drawn)>;
          // Any recorded call with a `rect` is checked through it, and text through its position.
          // Other kinds pass unchecked, so a new kind that keeps coordinates elsewhere needs its
          // own branch.
          if constexpr (requires { drawn.rect; }) {
            require(finite(drawn.rect), "drawn rectangles are numbers");
          } else if constexpr (std::is_same_v<T, quillon::recorded::Text>) {
            require(std::isfinite(drawn.at.x) && std::isfinite(drawn.at.y),
                    "text positions are numbers");
          }
        },
        call);
  }
}

template <quillon::StoryEngine E>
void play(const std::string& kind, std::string_view data) {
  quillon::fuzz::DropDiagnostics diagnostics;
  auto player = quillon::fuzz::start_player<E>(kind, diagnostics);
  quillon::fuzz::NoLoop loop;
  quillon::Modifiers held;
  // One canvas per story kind, kept across inputs, while the player is new for each input.
  static auto canvas = quillon::RecordingCanvas::create({640, 360});
  require(canvas.has_value(), "recording canvas");
  player->handle_event(quillon::Resized{640, 360}, loop, held);
  quillon::fuzz::Choices choices(data);
  // A step takes two bytes, so at most 512 bytes of input count. An odd last byte gets an `arg` of
  // 0.
  for (int step = 0; step < 256 && !choices.empty(); ++step) {
    const unsigned choice = choices.next();
    const unsigned arg = choices.next();
    switch (choice % 8) {
      case 0:
      case 1: {
        const quillon::Key key = kKeys[arg % std::size(kKeys)];
        std::string text;
        // The shift lets the letter vary among args that pick `character`: 7 gives 'h', 17 gives
        // 's', 57 gives 'o'.
        if (key == quillon::Key::character) text = std::string(1, kLetters[(arg >> 3) % 6]);
        player->handle_event(quillon::KeyInput{key, text, true, (arg & 0x80u) != 0}, loop, held);
        break;
      }
      case 2:
        // Set before the event goes out so that both arguments agree, and kept for the later
        // events.
        held = {.shift = (arg & 1u) != 0, .control = (arg & 2u) != 0};
        player->handle_event(quillon::ModifiersChanged{held}, loop, held);
        break;
      case 3:
        // The low four bits give x from 0 to 600, the high four y from 0 to 360: 37 lands on (200,
        // 48).
        player->handle_event(quillon::CursorMoved{static_cast<float>(arg % 16) * 40,
                                                  static_cast<float>(arg / 16) * 24},
                             loop, held);
        break;
      case 4:
        if (arg & 4u) {
          // The cast comes before the subtraction, so turns run from -3 to 3 without unsigned
          // wrap.
          player->handle_event(quillon::WheelTurned{static_cast<int>(arg % 7) - 3}, loop,
                               held);
          break;
        }
        player->handle_event(
            quillon::MouseInput{arg & 1u ? quillon::MouseButton::right : quillon::MouseButton::left,
                                true},
            loop, held);
        break;
      case 5:
        if (arg % 4 == 0) {
          player->handle_event(quillon::Resized{0, static_cast<int>(arg)}, loop, held);
        } else if (arg % 4 == 1) {
          // `NoLoop` ignores the end of the loop, so events keep reaching a player that was asked
          // to close.
          player->handle_event(quillon::CloseRequested{}, loop, held);
        } else {
          player->handle_event(quillon::Resized{static_cast<int>(arg) * 8, 360}, loop, held);
        }
        break;
      case 6:
        for (unsigned tick = 0; tick < arg % 64; ++tick) player->update(1.0f / 60);
        break;
      default:
        // Drops the calls of earlier draws, so the check sees this frame alone.
        canvas->take_calls();
        player->draw(*canvas);
        check_frame(*canvas);
        break;
    }
  }
}

}  // namespace

int fuzz_one(std::string_view data) {
  // The engine type and the kind must match, as `start_player` picks the engine out of a variant
  // by type.
  play<quillon::OrderedStory>("ordered", data);
  play<quillon::PetriNetStory>("petri", data);
  play<quillon::MultilinearStory>("multilinear", data);
  return 0;
}
