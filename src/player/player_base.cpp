#include <algorithm>
#include <cassert>
#include <string_view>

#include "layout/layout_drawing.hpp"
#include "player/player.hpp"
#include "player/screens/menu_boxes.hpp"
#include "player/screens/screen_drawing.hpp"
#include "player/screens/toolbar.hpp"

namespace quillon {

// ---------------------------------------------------------------------------------------------
// PlayerBase

PlayerBase::PlayerBase(PlayerSetup setup, Diagnostics& diagnostics)
    : setup_(std::move(setup)),
      diagnostics_(diagnostics),
      scene_(setup_.scene),
      user_settings_(std::move(setup_.user_rows)),  // the rows live in the settings from here
      images_(setup_.image_dir),
      screen_(screen::Title{}),
      window_width_(setup_.view_width),
      window_height_(setup_.view_height) {
  load_user_settings(user_settings_, setup_.user_settings_path);
  screen_ = screen::Title{title_menu_now()};
}

std::optional<Point> PlayerBase::pointer_in_view() const {
  if (!unit_valid()) return std::nullopt;
  return Point{pointer_.x / unit_, pointer_.y / unit_};
}

MenuList PlayerBase::title_menu_now() const {
  return title_menu(scene_, any_slot_exists(setup_.save_dir));
}

void PlayerBase::open_pause_menu() {
  overlay_ = overlay::PauseMenu{
      pause_menu(scene_, !setup_.descriptions.empty(), !user_settings_.rows().empty())};
}

void PlayerBase::open_load_list() {
  overlay::LoadList list{.slots = slot_list(setup_.save_dir)};
  list.selected = first_existing_slot(list.slots);
  overlay_ = std::move(list);
}

void PlayerBase::open_save_list() {
  overlay_ = overlay::SaveList{.slots = slot_list(setup_.save_dir), .selected = 0};
}

void PlayerBase::resize(int width, int height) {
  window_width_ = static_cast<float>(width);
  window_height_ = static_cast<float>(height);
  unit_ = std::min(window_width_ / setup_.view_width, window_height_ / setup_.view_height);
}

void PlayerBase::hover_screen(const std::optional<Point>& p) {
  if (auto* title = std::get_if<screen::Title>(&screen_)) {
    title->menu.selected = p ? item_at(title->menu, *p) : std::nullopt;
  } else if (auto* ending = std::get_if<screen::Ending>(&screen_)) {
    ending->menu.selected = p ? item_at(ending->menu, *p) : std::nullopt;
  } else if (auto* choosing = std::get_if<screen::Choosing>(&screen_)) {
    choosing->selected = p ? entry_at(choosing->entries, *p) : std::nullopt;
  }
}

void PlayerBase::hover() {
  const std::optional<Point> p = pointer_in_view();
  const auto row_at = [&](std::size_t count) -> std::optional<std::size_t> {
    if (!p) return std::nullopt;
    const std::vector<LayoutBox> rows = overlay_row_boxes(scene_, count);
    for (std::size_t i = 0; i < rows.size(); ++i) {
      if (hit_test(rows[i], *p)) return i;
    }
    return std::nullopt;
  };
  std::visit(
      [&](auto& layer) {
        using L = std::decay_t<decltype(layer)>;
        if constexpr (std::is_same_v<L, overlay::None> ||
                      std::is_same_v<L, overlay::SettingsMenu> ||
                      std::is_same_v<L, overlay::Characters>) {
          hover_screen(p);
        } else if constexpr (std::is_same_v<L, overlay::PauseMenu>) {
          layer.menu.selected = p ? item_at(layer.menu, *p) : std::nullopt;
        } else if constexpr (std::is_same_v<L, overlay::SaveList> ||
                             std::is_same_v<L, overlay::LoadList>) {
          if (auto row = row_at(layer.slots.size())) layer.selected = *row;
        } else if constexpr (std::is_same_v<L, overlay::Unsaved>) {
          if (auto row = row_at(3)) layer.selected = *row;
        }
      },
      overlay_);
}

void PlayerBase::draw_toolbar_now(Canvas& canvas) {
  const ToolbarGeometry geometry = toolbar_geometry(unit_, setup_.view_height);
  ToolbarLook look;
  look.hovered = toolbar_button_at(geometry, pointer_);
  look.auto_mode = auto_mode_;
  if (flash_button_ && clock_ - flash_time_ < kToolbarFlashSeconds) {
    look.flash_button = flash_button_;
    look.flash_age = static_cast<float>(clock_ - flash_time_);
  }
  draw_toolbar(canvas, geometry, look, setup_.style);
}

void PlayerBase::draw_overlay(Canvas& canvas) {
  if (std::holds_alternative<overlay::None>(overlay_)) return;
  draw_backdrop(canvas, setup_.style.get(StyleColor::overlay));
  std::visit(
      [&](const auto& layer) {
        using L = std::decay_t<decltype(layer)>;
        if constexpr (std::is_same_v<L, overlay::PauseMenu>) {
          draw_menu(canvas, layer.menu, scene_, unit_);
        } else if constexpr (std::is_same_v<L, overlay::SettingsMenu>) {
          const auto rows = settings_rows(user_settings_);
          std::optional<std::size_t> selected;
          if (!rows.empty()) selected = user_settings_.selected();
          draw_overlay_list(canvas, "Settings", rows, selected, scene_, unit_);
        } else if constexpr (std::is_same_v<L, overlay::Characters>) {
          const auto rows = character_rows(setup_.characters, scene_);
          std::optional<std::size_t> selected;
          std::string_view description;
          if (layer.selected < setup_.characters.size()) {
            selected = layer.selected;
            const std::string& name = setup_.characters[layer.selected];
            for (const auto& [character, text] : setup_.descriptions) {
              if (character == name) description = text;
            }
          }
          draw_characters_screen(canvas, rows, selected, description, scene_, unit_);
        } else if constexpr (std::is_same_v<L, overlay::SaveList>) {
          draw_overlay_list(canvas, "Save Game", slot_rows(layer.slots, false), layer.selected,
                            scene_, unit_);
        } else if constexpr (std::is_same_v<L, overlay::LoadList>) {
          draw_overlay_list(canvas, "Load Game", slot_rows(layer.slots, true), layer.selected,
                            scene_, unit_);
        } else if constexpr (std::is_same_v<L, overlay::Unsaved>) {
          draw_overlay_list(canvas, "Unsaved Progress", unsaved_rows(layer.variant), layer.selected,
                            scene_, unit_);
        }
      },
      overlay_);
}

}  // namespace quillon
