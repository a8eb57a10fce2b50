// PlayerBase's drawing: the scene, the screen shown with its dialog box, menu or choices, the
// toolbar, the overlay and the notices, one frame at a time through the Canvas; and the band the
// dialog box takes, which the notices keep clear of.
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "layout/layout_drawing.hpp"
#include "player/player_base.hpp"
#include "player/screens/menu_boxes.hpp"
#include "player/screens/screen_drawing.hpp"
#include "player/screens/toolbar.hpp"

namespace quillon {
namespace {

// Discards what it is told: the dialog box's band is worked out from the numbers the box is
// drawn with, whose own reports come from drawing it.
class Unreported final : public Diagnostics {
 public:
  void line(std::string) override {}
};

}  // namespace

std::optional<KeptClear> PlayerBase::dialog_box_band() const {
  EventId event = 0;
  std::size_t block = 0;
  if (const auto* reading = std::get_if<screen::Reading>(&screen_)) {
    if (reading->box_hidden || dialog(reading->event).blocks[reading->block].lines.empty()) {
      return std::nullopt;
    }
    event = reading->event;
    block = reading->block;
  } else if (const auto* selecting = std::get_if<screen::Selecting>(&screen_)) {
    event = selecting->event;
  } else {
    return std::nullopt;
  }
  const std::string_view name = dialog(event).blocks[block].name;
  const bool with_name = !scene_.shown_name(name).empty();
  if (setup_.dialog_layout) {
    Unreported unreported;
    const auto extent = layout_extent(*setup_.dialog_layout, scene_, name, with_name, unreported);
    if (!extent) return std::nullopt;
    return KeptClear{extent->top, extent->bottom};
  }
  const LayoutBox box = scene_.layout_box(LayoutBoxName::main, name);
  // The name tag sits on the top edge, half its height (one corner) above it.
  const float tag = with_name ? box.corner / 2 : 0;
  return KeptClear{box.ver - box.height / 2 - tag, box.ver + box.height / 2};
}

void PlayerBase::draw_toolbar_now(Canvas& canvas) {
  const ToolbarGeometry geometry = toolbar_geometry(unit_, setup_.view_height, toolbar_scale());
  ToolbarLook look;
  if (reported_pointer_) look.hovered = toolbar_button_at(geometry, pointer_);
  look.auto_mode = auto_mode_;
  look.high_contrast = user_settings_.high_contrast();
  if (flash_button_ && clock_ - flash_time_ < kToolbarFlashSeconds) {
    look.flash_button = flash_button_;
    look.flash_age = static_cast<float>(clock_ - flash_time_);
  }
  draw_toolbar(canvas, geometry, look, shown_style());
}

void PlayerBase::draw(Canvas& canvas) {
  // A window without a size has no unit to place anything with.
  if (!unit_valid()) return;
  const PixelSize size = canvas.size();
  canvas.set_origin({static_cast<float>(size.width) / 2, static_cast<float>(size.height) / 2});
  const std::string_view talking = speaker();
  const ViewGeometry geometry{
      .width = setup_.view_width, .height = setup_.view_height, .unit = unit_};
  draw_scene(canvas, scene_, talking, view_, geometry, images_, diagnostics_);
  const DialogLayout* layout = setup_.dialog_layout ? &*setup_.dialog_layout : nullptr;
  // The toolbar may have been switched since the look was set.
  apply_reader_look();
  drawn_box_band_.reset();
  // Wrapped choice texts need the canvas's fonts to size their boxes; hit tests use them too.
  if (auto* choosing = std::get_if<screen::Choosing>(&screen_)) {
    fit_choice_entries(canvas, choosing->entries, dialogs_, unit_);
    keep_choices_in_view(choosing->entries);
  }
  std::visit(
      [&](const auto& shown) {
        using S = std::decay_t<decltype(shown)>;
        if constexpr (std::is_same_v<S, screen::Title>) {
          draw_title_text(canvas, setup_.title, setup_.title_size,
                          shown_style().get(StyleColor::title_text), scene_, unit_,
                          setup_.view_height);
          draw_menu(canvas, shown.menu, scene_, unit_);
        } else if constexpr (std::is_same_v<S, screen::Ending>) {
          draw_menu(canvas, shown.menu, scene_, unit_);
        } else if constexpr (std::is_same_v<S, screen::Choosing>) {
          draw_choices(canvas, shown.direction, shown.entries, shown.selected, dialogs_, scene_,
                       unit_);
        } else if constexpr (std::is_same_v<S, screen::Selecting>) {
          draw_selecting(canvas, shown.entry, shown.progress, dialog(shown.event), scene_, layout,
                         unit_, diagnostics_);
        } else {
          const DialogBlock& block = dialog(shown.event).blocks[shown.block];
          if (shown.box_hidden || block.lines.empty()) return;
          std::vector<std::string_view> lines;
          lines.reserve(block.lines.size());
          for (const DialogLine& line : block.lines) lines.emplace_back(line.text);
          BoxText text{
              .lines = lines, .reveal = std::nullopt, .name = scene_.shown_name(block.name)};
          if (shown.reveal.revealing) {
            text.reveal = RevealPosition{.line = shown.reveal.line, .shown = shown.reveal.shown};
          }
          const bool grows = scene_.reader_look().text_scale > 1;
          if (layout) {
            const auto drawn =
                draw_layout(canvas, *layout, scene_, block.name, unit_, text, diagnostics_);
            if (grows && drawn) drawn_box_band_ = KeptClear{drawn->top, drawn->bottom};
          } else {
            const LayoutBox box =
                fit_dialog_box(canvas, scene_.layout_box(LayoutBoxName::main, block.name), lines,
                               unit_, scene_.reader_look());
            draw_default_box(canvas, box,
                             scene_.color_set(ColorArea::dialog, ColorState::normal, block.name),
                             unit_, text);
            if (grows) {
              const float tag = text.name.empty() ? 0 : box.corner / 2;
              drawn_box_band_ = KeptClear{box.ver - box.height / 2 - tag, box.ver + box.height / 2};
            }
          }
        }
      },
      screen_);
  take_screen_pictures(canvas);
  if (controls_shown()) draw_toolbar_now(canvas);
  OverlayContext context = overlay_context();
  context.slot_picture = listed_slot_picture(canvas);
  fit_overlay(overlay_, canvas, context);
  draw_overlay(overlay_, canvas, context);
  draw_notices(canvas, notices_, clock_, scene_, unit_, setup_.view_height,
               drawn_box_band_ ? drawn_box_band_ : dialog_box_band());
}

}  // namespace quillon
