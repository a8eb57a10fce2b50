#include "player/screens/settings_overlay.hpp"

#include <fmt/format.h>

#include <array>
#include <string>
#include <string_view>
#include <utility>

#include "player/input/bindings.hpp"

namespace quillon {
namespace {

constexpr std::array kSettingsKeys{
    KeyBinding{Key::down, Command::next},     KeyBinding{Key::up, Command::previous},
    KeyBinding{Key::right, Command::forward}, KeyBinding{Key::left, Command::backward},
    KeyBinding{Key::escape, Command::escape},
};

// In UserSettingKind order.
constexpr std::array<std::string_view, kUserSettingKindCount> kSettingLabels{
    "Text Speed",      "Line Speed",    "Transition Speed",
    "Auto-Play Speed", "Show Controls", "Sound Volume"};

std::string row_value(const UserSettingRow& row) {
  switch (row.kind) {
    case UserSettingKind::show_controls:
      return row.value > 0.5f ? "On" : "Off";
    case UserSettingKind::sound_volume:
      return fmt::format("◀ {:.0f}% ▶", row.value * 100);
    default:
      return fmt::format("◀ {:.1f}× ▶", row.value);
  }
}

}  // namespace

std::vector<OverlayRow> settings_rows(const UserSettings& settings) {
  std::vector<OverlayRow> rows;
  rows.reserve(settings.rows().size());
  for (const UserSettingRow& row : settings.rows()) {
    rows.push_back({.label = std::string(kSettingLabels[static_cast<std::size_t>(row.kind)]),
                    .value = row_value(row)});
  }
  return rows;
}

OverlayResult overlay_key(overlay::SettingsMenu&, const KeyInput& key, Modifiers,
                          const OverlayContext& context) {
  const std::optional<Command> command = bound_command(kSettingsKeys, key);
  if (!command) return {};
  UserSettings& settings = context.user_settings;
  switch (*command) {
    case Command::next:
      settings.select_next();
      return {InterfaceSound::navigate, action::Stay{}};
    case Command::previous:
      settings.select_previous();
      return {InterfaceSound::navigate, action::Stay{}};
    case Command::forward:
      settings.increase();
      return {InterfaceSound::navigate, action::Stay{}};
    case Command::backward:
      settings.decrease();
      return {InterfaceSound::navigate, action::Stay{}};
    case Command::escape:
      return {InterfaceSound::back, action::StoreSettings{}};
    default:
      return {};
  }
}

OverlayResult overlay_click(overlay::SettingsMenu&, MouseButton, std::optional<Point>,
                            const OverlayContext&) {
  return {};
}

HoverTarget overlay_hover(overlay::SettingsMenu&, std::optional<Point>, const OverlayContext&) {
  return HoverTarget::screen_below;
}

void draw_overlay(const overlay::SettingsMenu&, Canvas& canvas, const OverlayContext& context) {
  const std::vector<OverlayRow> rows = settings_rows(context.user_settings);
  std::optional<std::size_t> selected;
  if (!rows.empty()) selected = context.user_settings.selected();
  draw_overlay_list(canvas, "Settings", rows, selected, context.scene, context.unit);
}

}  // namespace quillon
