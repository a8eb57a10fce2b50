// The toolbar along the bottom edge of the view: nine buttons, their rectangles in pixels
// relative to the window centre, the hit test of the pointer and the look of each button
// (flash after a click, auto mode switched on, hover).
//
//        x0                                                    x0 + 9 bw
//   y0   +------+------+------+------+------+------+------+------+------+
//        |  ◀◀  |  ◀   |  ▶   |  ▶▶  | Auto | Save | Load |  ≡   |  ×   |   icon at y0 + 0.38 bh
//        |Ctrl+←|  ←   |  →   |Ctrl+→|Space |Ctrl+S|Ctrl+O| Esc  |Ctrl+H|   shortcut, bottom at
//   +bh  +------+------+------+------+------+------+------+------+------+   y0 + bh - m
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

#include "canvas/canvas.hpp"
#include "player/input/bindings.hpp"
#include "player/menu_list.hpp"
#include "player/style/style_settings.hpp"
#include "util/geometry.hpp"

namespace quillon {

// A button: its icon and shortcut texts, and the story command a left click on it gives (an
// advance with the step mode given; the other commands take none).
struct ToolbarButton {
  std::string_view icon;
  std::string_view shortcut;
  Command command;
  StepMode mode = StepMode::step;
};

inline constexpr std::size_t kToolbarButtonCount = 9;

// The buttons from left to right.
inline constexpr std::array<ToolbarButton, kToolbarButtonCount> kToolbarButtons{{
    {"◀◀", "Ctrl+←", Command::backward, StepMode::skip},
    {"◀", "←", Command::backward, StepMode::step},
    {"▶", "→", Command::forward, StepMode::step},
    {"▶▶", "Ctrl+→", Command::forward, StepMode::skip},
    {"Auto", "Space", Command::toggle_auto},
    {"Save", "Ctrl+S", Command::quick_save},
    {"Load", "Ctrl+O", Command::open_load_list},
    {"≡", "Esc", Command::escape},
    {"×", "Ctrl+H", Command::toggle_controls},
}};
// The button that toggles auto mode and stays highlighted while it is on.
inline constexpr std::size_t kAutoButton = 4;
static_assert(kToolbarButtons[kAutoButton].command == Command::toggle_auto);
// How long a clicked button flashes, in seconds.
inline constexpr float kToolbarFlashSeconds = 0.3f;

// Pixels relative to the window centre: the bar's left edge x0 and top y0, each button bw
// wide and bh high, the margin m; `unit` is kept for the sizes derived from it.
struct ToolbarGeometry {
  float unit = 0;
  float button_width = 0;   // bw = 0.85 unit
  float button_height = 0;  // bh = 0.5 unit
  float left = 0;           // x0 = -9 bw / 2: the bar is centred
  float top = 0;            // y0 = H unit / 2 - unit / 2: the bar ends at the view's bottom
  float margin = 0;         // m = 0.03 unit
};

// At `scale` times its size (the reader's text scale): the bar still ends at the view's bottom
// edge and stays centred; `unit` of the result is the scaled one.
ToolbarGeometry toolbar_geometry(float unit, float view_height, float scale = 1);
// The largest scale at which the toolbar fits a view `view_width` units wide.
float toolbar_scale_limit(float view_width);

// The button under the pointer (pixels from the window centre); edges count as inside, and a
// point on the line between two buttons belongs to the right-hand one.
std::optional<std::size_t> toolbar_button_at(const ToolbarGeometry& geometry, Point pointer);

struct ToolbarLook {
  std::optional<std::size_t> hovered;
  std::optional<std::size_t> flash_button;  // the last clicked button
  float flash_age = 0;                      // seconds since that click
  bool auto_mode = false;
  // The shortcut texts in the full text colour instead of a dimmer one.
  bool high_contrast = false;
};

// The background, then per button its highlight (if any), icon and shortcut text, in the
// default regular font; the canvas origin is the window centre.
void draw_toolbar(Canvas& canvas, const ToolbarGeometry& geometry, const ToolbarLook& look,
                  const StyleSettings& style);

}  // namespace quillon
