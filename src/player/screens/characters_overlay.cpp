/*
 * Lists the story's characters over the screen below and shows the selected one's description,
 * drawn or spoken. The selection is an index into the context's character list, and rows are built
 * in that same order, so one number serves keys, clicks, drawing and speech. Keys and clicks
 * change the index and return a sound with an action for the caller to carry out; the rows are
 * built anew from the context for each drawing or spoken list.
 */
#include "player/screens/characters_overlay.hpp"

#include <array>

#include "player/input/bindings.hpp"
#include "player/menu_list.hpp"
#include "text/formatted_text.hpp"

namespace quillon {
namespace {

// A command added here also needs a case in overlay_key, or it ends in the default branch and does
// nothing.
constexpr std::array kCharactersKeys{
    KeyBinding{Key::down, Command::next},
    KeyBinding{Key::up, Command::previous},
    KeyBinding{Key::escape, Command::escape},
};

}  // namespace

std::vector<OverlayRow> character_rows(std::span<const std::string> characters,
                                       const SceneSettings& scene) {
  std::vector<OverlayRow> rows;
  rows.reserve(characters.size());
  for (const std::string& character : characters) {
    // The value stays empty here; overlay_spoken fills it in for the selected row.
    rows.push_back({.label = std::string(scene.shown_name(character)), .value = {}});
  }
  return rows;
}

void draw_characters_screen(Canvas& canvas, std::span<const OverlayRow> rows,
                            std::optional<std::size_t> selected, std::string_view description,
                            const SceneSettings& scene, float unit) {
  draw_overlay_list(canvas, "Characters", rows, selected, scene, unit);
  // Besides skipping an absent description, this keeps back() below from being called on an empty
  // list of boxes.
  if (rows.empty() || description.empty()) return;
  const LayoutBox menu = scene.layout_box(LayoutBoxName::menu, "");
  // Half a row height below the last row, where the rows are (a larger text may have moved
  // them to keep them in the view).
  const LayoutBox last = overlay_row_boxes(scene, rows.size()).back();
  const std::array<std::string_view, 1> paragraphs{description};
  // `hor` and `ver` are the middle of a box. A last row at ver 0.5 with height 0.1 ends at 0.55,
  // and the text starts at 0.6, half a row further down.
  draw_text_block(canvas, paragraphs, std::nullopt,
                  {.left = menu.hor - menu.width / 2,
                   .top = last.ver + last.height,
                   .width = menu.width,
                   .corner = menu.corner,
                   .text_size = menu.text_size},
                  scene.color_set(ColorArea::menu, ColorState::normal, "").text_line, menu.line,
                  unit);
}

OverlayResult overlay_key(overlay::Characters& characters, const KeyInput& key, Modifiers,
                          const OverlayContext& context) {
  const std::optional<Command> command = bound_command(kCharactersKeys, key);
  if (!command) return {};
  switch (*command) {
    case Command::next:
    case Command::previous: {
      if (context.characters.empty()) return {};
      // step_selection works on an optional, while this screen always has an index, so the index
      // goes in through a copy and is read back after the step.
      std::optional<std::size_t> moved = characters.selected;
      step_selection(moved, context.characters.size(),
                     *command == Command::next ? Direction::forward : Direction::backward);
      characters.selected = *moved;
      return {InterfaceSound::navigate, action::Stay{}};
    }
    case Command::escape:
      return {InterfaceSound::back, action::OpenPauseMenu{}};
    default:
      return {};
  }
}

OverlayResult overlay_click(overlay::Characters& characters, MouseButton button,
                            std::optional<Point> view_point, const OverlayContext& context) {
  if (button != MouseButton::left || !view_point) return {};
  // The row count must be the one drawn, or the boxes tested would not match those on the screen.
  const auto row = overlay_row_at(context.scene, context.characters.size(), *view_point);
  if (!row) return {};
  characters.selected = *row;
  return {InterfaceSound::navigate, action::Stay{}};
}

HoverTarget overlay_hover(overlay::Characters&, std::optional<Point>, const OverlayContext&) {
  return HoverTarget::screen_below;
}

SpokenList overlay_spoken(const overlay::Characters& characters, const OverlayContext& context) {
  std::vector<OverlayRow> rows = character_rows(context.characters, context.scene);
  if (characters.selected < rows.size()) {
    const std::string& name = context.characters[characters.selected];
    // A character without a description keeps an empty value; if a name occurs twice, the last
    // entry wins.
    for (const auto& [character, text] : context.descriptions) {
      if (character == name) rows[characters.selected].value = plain_text(text);
    }
  }
  return spoken_list("Characters", rows, characters.selected);
}

void draw_overlay(const overlay::Characters& characters, Canvas& canvas,
                  const OverlayContext& context) {
  const std::vector<OverlayRow> rows = character_rows(context.characters, context.scene);
  std::optional<std::size_t> selected;
  std::string_view description;
  // Fails for an empty list, where index 0 names nobody: no row is then marked and no description
  // drawn.
  if (characters.selected < context.characters.size()) {
    selected = characters.selected;
    const std::string& name = context.characters[characters.selected];
    // Bound by reference because `description` is a view: it has to point at text that outlives
    // the loop, not at a copy made for one pass.
    for (const auto& [character, text] : context.descriptions) {
      if (character == name) description = text;
    }
  }
  draw_characters_screen(canvas, rows, selected, description, context.scene, context.unit);
}

}  // namespace quillon
