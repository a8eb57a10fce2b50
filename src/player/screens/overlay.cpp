/*
 * Passes each call on to whichever alternative the variant holds, through std::visit and an
 * overload picked at compile time. Input calls reach the alternative by reference, so it can
 * change its state in place, and its result goes back to the caller; the variant itself is not
 * switched here. For None the answers are neutral.
 */
#include "player/screens/overlay.hpp"

#include <type_traits>

namespace quillon {
namespace {

// The decay matters because decltype(shown) is a reference, const in some callers; None& compared
// as it stands would count as open.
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
          // A default result has no sound and the action Stay.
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

OverlayResult overlay_wheel(Overlay& open, Direction direction, const OverlayContext& context) {
  return std::visit(
      [&](auto& shown) -> OverlayResult {
        if constexpr (!kIsOpen<decltype(shown)>) {
          return {};
        } else if constexpr (requires { overlay_wheel(shown, direction, context); }) {
          // Reached only with a handler of the overlay's own: the function taking Overlay& cannot
          // bind to a single alternative, so it does not satisfy the check.
          return overlay_wheel(shown, direction, context);
        } else {
          const KeyInput arrow{.key = direction == Direction::forward ? Key::down : Key::up,
                               .text = {},
                               .pressed = true,
                               .repeat = false};
          return overlay_key(shown, arrow, Modifiers{}, context);
        }
      },
      open);
}

SpokenList overlay_spoken(const Overlay& open, const OverlayContext& context) {
  return std::visit(
      [&](const auto& shown) -> SpokenList {
        if constexpr (kIsOpen<decltype(shown)>) {
          // Each alternative needs its own overload: without one it could convert to a temporary
          // Overlay and land in this function again, without end.
          return overlay_spoken(shown, context);
        } else {
          return {};
        }
      },
      open);
}

void fit_overlay(Overlay& open, Canvas& canvas, const OverlayContext& context) {
  std::visit(
      [&](auto& shown) {
        if constexpr (requires { overlay_fit(shown, canvas, context); }) {
          overlay_fit(shown, canvas, context);
        }
      },
      open);
}

void draw_overlay(const Overlay& open, Canvas& canvas, const OverlayContext& context) {
  // Returning first keeps the backdrop off the story when nothing is open.
  if (std::holds_alternative<overlay::None>(open)) return;
  draw_backdrop(canvas, context.style.get(StyleColor::overlay));
  std::visit(
      [&](const auto& shown) {
        if constexpr (kIsOpen<decltype(shown)>) draw_overlay(shown, canvas, context);
      },
      open);
}

}  // namespace quillon
