// The boxes of the title, ending and pause menus and of the choice lists, in view units, built
// once when their screen or overlay is entered, and the hit test the pointer's hover uses.
//
//   Layout:List (hor, ver)          . <- ver
//                                   .    one box height of gap
//   item 0 at ver + 2 x height   [ New  ]
//                                   .
//   item 1 at ver + 4 x height   [ Load ]
//                                   .
//   item 2 at ver + 6 x height   [ Exit ]
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "canvas/canvas.hpp"
#include "dialog/dialog_script.hpp"
#include "layout/dialog_layout.hpp"
#include "player/menu_list.hpp"
#include "scene/scene_settings.hpp"
#include "util/diagnostics.hpp"
#include "util/geometry.hpp"

namespace quillon {

// The text an item shows in its box ("Continue", "Main Menu", ...).
std::string_view menu_item_label(MenuItemKind kind);

// Continue (only `with_continue`), New, Load, Exit; the first item selected.
MenuList title_menu(const SceneSettings& scene, bool with_continue);
// Restart, Exit; nothing selected (the pointer or a key picks one).
MenuList ending_menu(const SceneSettings& scene);
// Resume, History, Characters (only `has_characters`), Settings (only `has_settings`), Save, Load,
// Main Menu, Exit; the first item selected.
MenuList pause_menu(const SceneSettings& scene, bool has_characters, bool has_settings);

// One entry per candidate, in candidate order. The k-th is centred at Layout:List's (hor,
// ver + (k + 1) x 2 x height) for the speaker of its dialog's first block; its size is that
// box's too, or, when a layout is given and has a content element, content_metrics with the
// prefix "choice" (the stacking keeps the Layout:List height either way). A candidate without
// a dialog or without blocks counts as narration. Nothing is selected here: the caller selects
// the entry under the pointer.
std::vector<ChoiceEntry> choice_entries(std::span<const EventId> candidates,
                                        const EventDialogs& dialogs, const SceneSettings& scene,
                                        const DialogLayout* layout, Diagnostics& diagnostics);

// The text a choice entry shows: the first line of its dialog's first block; empty for a
// candidate without a dialog, without blocks or with an empty first block.
std::string_view choice_text(const EventDialogs& dialogs, EventId event);

// Grows each entry's box to hold the visual lines its text wraps to at `unit`, as draw_choices
// draws it: (lines - 1) x text size taller, its top edge kept, and every entry below it moved
// down by as much, so the boxes never overlap and hit tests see the boxes that are drawn. The
// wrapping depends on the canvas's fonts, so the player fits the entries whenever it draws them;
// fitting again at another unit lays them out anew, at the same unit it changes nothing.
void fit_choice_entries(Canvas& canvas, std::span<ChoiceEntry> entries, const EventDialogs& dialogs,
                        float unit);

// Above a text scale of 1 the boxes grow, and a stack of them (top to bottom) may reach out of
// the room from `top` to `bottom` (view units): the gaps between them shrink as far as needed,
// to nothing, and then the stack moves into the room (its top first, where it is taller). A
// stack that fits is left as it is.
void keep_in_view(std::span<LayoutBox* const> boxes, float top, float bottom);
// What the kept stacks leave free at the view's edges, view units.
inline constexpr float kViewMargin = 0.1f;
void keep_in_view(MenuList& menu, float top, float bottom);
void keep_in_view(std::span<ChoiceEntry> entries, float top, float bottom);

// The index of the first item or entry whose box contains the point (view units, edges
// inside), or none.
std::optional<std::size_t> item_at(const MenuList& menu, Point view_point);
std::optional<std::size_t> entry_at(std::span<const ChoiceEntry> entries, Point view_point);

}  // namespace quillon
