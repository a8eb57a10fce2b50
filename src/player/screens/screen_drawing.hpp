// The screens' own drawing over the scene: the title text, the title, ending and pause menus,
// the choice lists and the chosen entry turning into the dialog box. Positions are view units
// times `unit` pixels, relative to the canvas origin, which is the window centre.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

#include "canvas/canvas.hpp"
#include "dialog/dialog_script.hpp"
#include "layout/dialog_layout.hpp"
#include "player/menu_list.hpp"
#include "scene/scene_settings.hpp"
#include "util/diagnostics.hpp"

namespace quillon {

// The title centred horizontally, `title_size` view units high, with the bottom of its text
// `title_size` above Layout:List's ver, but lowered where that would put any of the text above
// the view's top edge (`view_height` units high), so that a large title or a high list keeps
// it on screen. An empty title draws nothing.
void draw_title_text(Canvas& canvas, std::string_view title, float title_size, Color color,
                     const SceneSettings& scene, float unit, float view_height);

// Every item as a default dialog box with its label as the one line, in the choice colours:
// the select set for the selected item.
void draw_menu(Canvas& canvas, const MenuList& menu, const SceneSettings& scene, float unit);

// Every entry as a default dialog box with the speaker's shown name as its name tag and the
// first line of its dialog's first block as its text, in the choice colours going forward and
// the revert colours going back: the select set for the selected entry.
void draw_choices(Canvas& canvas, Direction direction, std::span<const ChoiceEntry> entries,
                  std::optional<std::size_t> selected, const EventDialogs& dialogs,
                  const SceneSettings& scene, float unit);

// The chosen entry on its way into the dialog box (`dialog` is the entry's dialog, `progress`
// 0 to 1). Without a layout every box number and colour channel moves, eased by
// sin(progress x pi / 2), from the entry's box in the choice select colours to Layout:Main in
// the dialog colours of the speaker; with a layout the layout draws the first block as the
// dialog box shows it before its second line is revealed.
void draw_selecting(Canvas& canvas, const ChoiceEntry& entry, float progress,
                    const DialogScript& dialog, const SceneSettings& scene,
                    const DialogLayout* layout, float unit, Diagnostics& diagnostics);

}  // namespace quillon
