// The lists drawn over the screen while an overlay is open (settings, characters, save and
// load, the unsaved-progress question): their rows as texts, their boxes, laid out anew every
// frame from Layout:Menu, and how a list and the characters screen draw.
//
//      +--| Title |-------------------+   <- the title's pill over the first row's top edge
//      | Label               Value    |   row 0
//      +------------------------------+
//                                         one row height of gap
//      +------------------------------+
//      | Label               Value    |   row 1
//      +------------------------------+
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "canvas/canvas.hpp"
#include "player/state/save_slots.hpp"
#include "player/user_settings/user_settings.hpp"
#include "scene/scene_settings.hpp"

namespace quillon {

struct OverlayRow {
  std::string label;
  std::string value;  // right-aligned; empty for none
  bool disabled = false;
  friend bool operator==(const OverlayRow&, const OverlayRow&) = default;
};

// One row per user settings row, in row order: "Text Speed", "Line Speed", "Transition Speed",
// "Auto-Play Speed" with the value as "◀ 1.5× ▶"; "Show Controls" with "On" above 0.5, else
// "Off".
std::vector<OverlayRow> settings_rows(const UserSettings& settings);

// One row per character, in the order given, labelled with the character's shown name.
std::vector<OverlayRow> character_rows(std::span<const std::string> characters,
                                       const SceneSettings& scene);

// "Quick Save" or "Slot {}" with the slot's time or "Empty"; with `disable_empty` (the load
// list) the rows without a file are disabled.
std::vector<OverlayRow> slot_rows(std::span<const SlotEntry> entries, bool disable_empty);

enum class UnsavedVariant : std::uint8_t { exit, return_to_title };
// The three buttons of the unsaved-progress question, save first and cancel last.
std::vector<OverlayRow> unsaved_rows(UnsavedVariant variant);

// `count` copies of Layout:Menu (no speaker) stacked two box heights apart and centred on its
// ver; view units. Hover tests use the same boxes.
std::vector<LayoutBox> overlay_row_boxes(const SceneSettings& scene, std::size_t count);

// The rows in the menu colours (the select set for `selected`), each a rounded box with its
// label at the left and its value at the right, and `title` in a pill over the first row. A
// list without rows draws nothing. The canvas origin is the window centre.
void draw_overlay_list(Canvas& canvas, std::string_view title, std::span<const OverlayRow> rows,
                       std::optional<std::size_t> selected, const SceneSettings& scene, float unit);

// The "Characters" list and, when not empty, the selected character's description below it,
// starting half a row height below the last row at the rows' left edge.
void draw_characters_screen(Canvas& canvas, std::span<const OverlayRow> rows,
                            std::optional<std::size_t> selected, std::string_view description,
                            const SceneSettings& scene, float unit);

// The overlay colour over the whole window; the canvas origin is the window centre.
void draw_backdrop(Canvas& canvas, Color overlay);

}  // namespace quillon
