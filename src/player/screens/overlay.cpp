#include "player/screens/overlay.hpp"

#include <type_traits>

namespace quillon {
namespace {

template <typename O>
constexpr bool kIsOpen = !std::is_same_v<std::decay_t<O>, overlay::None>;

}  // namespace

OverlayResult overlay_key(Overlay& open, const KeyInput& key, Modifiers modifiers,
                          const OverlayContext& context) {
  return std::visit(
      [&](auto& shown) -> OverlayResult {
        if constexpr (kIsOpen<decltype(shown)>) {
          return overlay_key(shown, key, modifiers, context);
        } else {
          return {};
        }
      },
      open);
}

OverlayResult overlay_click(Overlay& open, MouseButton button, std::optional<Point> view_point,
                            const OverlayContext& context) {
  return std::visit(
      [&](auto& shown) -> OverlayResult {
        if constexpr (kIsOpen<decltype(shown)>) {
          return overlay_click(shown, button, view_point, context);
        } else {
          return {};
        }
      },
      open);
}

HoverTarget overlay_hover(Overlay& open, std::optional<Point> view_point,
                          const OverlayContext& context) {
  return std::visit(
      [&](auto& shown) {
        if constexpr (kIsOpen<decltype(shown)>) {
          return overlay_hover(shown, view_point, context);
        } else {
          return HoverTarget::screen_below;
        }
      },
      open);
}

OverlayResult overlay_wheel(Overlay& open, float dy, const OverlayContext& context) {
  return std::visit(
      [&](auto& shown) -> OverlayResult {
        if constexpr (requires { overlay_wheel(shown, dy, context); }) {
          return overlay_wheel(shown, dy, context);
        } else {
          return {};
        }
      },
      open);
}

void fit_overlay(Overlay& open, Canvas& canvas, const OverlayContext& context) {
  std::visit(
      [&](auto& shown) {
        if constexpr (requires { fit_overlay(shown, canvas, context); }) {
          fit_overlay(shown, canvas, context);
        }
      },
      open);
}

void draw_overlay(const Overlay& open, Canvas& canvas, const OverlayContext& context) {
  if (std::holds_alternative<overlay::None>(open)) return;
  draw_backdrop(canvas, context.style.get(StyleColor::overlay));
  std::visit(
      [&](const auto& shown) {
        if constexpr (kIsOpen<decltype(shown)>) draw_overlay(shown, canvas, context);
      },
      open);
}

}  // namespace quillon
