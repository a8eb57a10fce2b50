/*
 * Works out where the toolbar lies, finds the button under a point and paints the bar. The result
 * of toolbar_geometry goes to both toolbar_button_at and draw_toolbar, and both must get the same
 * one for the hit areas to match the drawn buttons. Nothing is kept between calls: hover, flash
 * and auto mode come in with each ToolbarLook.
 */
#include "player/screens/toolbar.hpp"

#include <algorithm>
#include <cmath>

namespace quillon {
namespace {

constexpr Color kWhite = Color::from_rgba(255, 255, 255, 255);

Color with_alpha(Color color, std::uint8_t alpha) {
  return Color::from_rgba(color.r(), color.g(), color.b(), alpha);
}

// The flash fades from alpha 180 to nothing over the flash time.
std::uint8_t flash_alpha(float age) {
  // Age 0 gives 180 and half the flash time gives 90. The clamp keeps the value within eight bits:
  // an age of -0.3 would give 360 and is cut to 255.
  const float alpha = std::clamp(180 * (1 - age / kToolbarFlashSeconds), 0.0f, 255.0f);
  return static_cast<std::uint8_t>(std::lround(alpha));
}

struct ButtonLook {
  std::optional<Color> highlight;
  Color icon;
};

// The four states, first match wins: flash, auto mode on, hovered, plain.
ButtonLook button_look(std::size_t index, const ToolbarLook& look, const StyleSettings& style) {
  // An empty optional equals no index, so without a hovered or flashing button these comparisons
  // are false for each button.
  const bool hovered = look.hovered == index;
  const bool auto_on = index == kAutoButton && look.auto_mode;
  if (look.flash_button == index && look.flash_age < kToolbarFlashSeconds) {
    // During its flash the Auto button keeps the active text colour while auto mode is on, even
    // under the pointer; another hovered button turns white.
    Color icon = style.get(auto_on ? StyleColor::toolbar_active_text : StyleColor::toolbar_text);
    if (hovered && !auto_on) icon = kWhite;
    return {with_alpha(style.get(StyleColor::toolbar_active_text), flash_alpha(look.flash_age)),
            icon};
  }
  if (auto_on) {
    return {style.get(StyleColor::toolbar_active), style.get(StyleColor::toolbar_active_text)};
  }
  if (hovered) return {style.get(StyleColor::toolbar_hover), kWhite};
  return {std::nullopt, style.get(StyleColor::toolbar_text)};
}

}  // namespace

ToolbarGeometry toolbar_geometry(float unit, float view_height, float scale) {
  const float scaled = unit * scale;
  const float button_width = 0.85f * scaled;
  // With unit 100, a view 9 units high and scale 1, top is 450 - 50 = 400 and the buttons are 50
  // high, so they end at 450, the view's bottom edge.
  return {.unit = scaled,
          .button_width = button_width,
          .button_height = 0.5f * scaled,
          .left = -9 * button_width / 2,
          .top = view_height * unit / 2 - scaled / 2,
          .margin = 0.03f * scaled};
}

float toolbar_scale_limit(float view_width) {
  // The 0.06 is the margin of 0.03 on both sides of the buttons. The bar is 9 * 0.85 + 0.06 = 7.71
  // units wide, so a view of 15.42 units allows scale 2.
  return view_width / (kToolbarButtonCount * 0.85f + 0.06f);
}

std::optional<std::size_t> toolbar_button_at(const ToolbarGeometry& g, Point pointer) {
  // The negated form also turns away a NaN coordinate, since comparisons with NaN are false.
  if (!(pointer.y >= g.top && pointer.y <= g.top + g.button_height)) return std::nullopt;
  if (!(pointer.x >= g.left) || !(g.button_width > 0)) return std::nullopt;
  // With left at -382.5 and buttons 85 wide, x = 0 gives floor(4.5) = 4, the Auto button. The
  // width was found positive above, so this does not divide by zero.
  const float index = std::floor((pointer.x - g.left) / g.button_width);
  // Compared while still a float, because converting a value too large for std::size_t would be
  // undefined.
  if (!(index < static_cast<float>(kToolbarButtonCount))) return std::nullopt;
  return static_cast<std::size_t>(index);
}

void draw_toolbar(Canvas& canvas, const ToolbarGeometry& g, const ToolbarLook& look,
                  const StyleSettings& style) {
  const float bw = g.button_width;
  const float bh = g.button_height;
  const float m = g.margin;
  canvas.fill_rounded_rect({g.left - m, g.top, kToolbarButtonCount * bw + 2 * m, bh + m},
                           0.06f * g.unit, style.get(StyleColor::toolbar_background));
  const Color text = style.get(StyleColor::toolbar_text);
  const Color shortcut_color =
      look.high_contrast ? text
                         : Color::from_rgba(text.r() / 2, text.g() / 2, text.b() / 2, text.a());
  for (std::size_t i = 0; i < kToolbarButtonCount; ++i) {
    const float x = g.left + (static_cast<float>(i) + 0.5f) * bw;
    const ButtonLook button = button_look(i, look, style);
    if (button.highlight) {
      // The highlight takes 0.9 of the button's width around its centre, which leaves a gap of a
      // tenth of a button between neighbours.
      canvas.fill_rounded_rect({x - 0.45f * bw, g.top + m, 0.9f * bw, bh - 2 * m}, 0.04f * g.unit,
                               *button.highlight);
    }
    canvas.text({x, g.top + 0.38f * bh}, kToolbarButtons[i].icon,
                {.font = FontSlot::default_regular,
                 .size = 0.22f * g.unit,
                 .color = button.icon,
                 .align = {HorizontalAlign::center, VerticalAlign::middle}});
    canvas.text({x, g.top + bh - m}, kToolbarButtons[i].shortcut,
                {.font = FontSlot::default_regular,
                 .size = 0.1f * g.unit,
                 .color = shortcut_color,
                 .align = {HorizontalAlign::center, VerticalAlign::bottom}});
  }
}

}  // namespace quillon
