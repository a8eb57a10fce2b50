// Drawing the dialog box: custom parameters resolved for the speaker (with a prefix variant),
// the elements of a dialog layout file, the metrics the choice boxes take from it, the default
// box with its name tag, and the box stacking and hit test the menus use.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "canvas/canvas.hpp"
#include "layout/dialog_layout.hpp"
#include "scene/scene_settings.hpp"
#include "text/formatted_text.hpp"
#include "util/diagnostics.hpp"

namespace quillon {

// An empty name gives 0 (opaque black) without a message. With a prefix, "<prefix>-<rest of
// the name after its first '-'>" is looked up first; then the name itself; an unknown name
// reports "Undefined number parameter: {}" ("Undefined color parameter: {}") and gives 0
// (opaque black).
float resolve_number(const SceneSettings& scene, std::string_view name, std::string_view speaker,
                     std::string_view prefix, Diagnostics& diagnostics);
Color resolve_color(const SceneSettings& scene, std::string_view name, std::string_view speaker,
                    std::string_view prefix, Diagnostics& diagnostics);

// What a dialog box shows: the block's lines, how far they are revealed (none: in full) and the
// displayed name (empty: narration, no name tag).
struct BoxText {
  std::span<const std::string_view> lines{};
  std::optional<RevealPosition> reveal{};
  std::string_view name{};
};

// A band of the view from `top` down to `bottom`, view units.
struct VerticalExtent {
  float top = 0;
  float bottom = 0;
  friend bool operator==(const VerticalExtent&, const VerticalExtent&) = default;
};

// Draws every element of the layout for the speaker, in view units times `unit`, relative to
// the canvas origin (the window centre), in the scene's reader look (ReaderLook): text scaled,
// and above 1 the first content element grown with its lines (its bottom kept, the elements
// above its middle moving up with its top) and the whole lifted clear of the toolbar as
// lift_above() says; colours and outlines in high contrast. A name element's name is centred on
// the element's y between the font's ascender and descender, as in a name tag. Returns the
// vertical extent drawn (view units; none when no element has a height).
std::optional<VerticalExtent> draw_layout(Canvas& canvas, const DialogLayout& layout,
                                          const SceneSettings& scene, std::string_view speaker,
                                          float unit, const BoxText& text,
                                          Diagnostics& diagnostics);

// How far a dialog box whose bottom edge is at `bottom` is lifted to clear the toolbar the
// look reserves: up to lift_most, as far as it reaches below lift_limit (view units).
float lift_above(const ReaderLook& look, float bottom);

// The default dialog box as the look draws it: above a text scale of 1 as high as its
// paragraphs need at `unit` (its bottom kept), then lifted by lift_above(); else unchanged.
LayoutBox fit_dialog_box(Canvas& canvas, LayoutBox box,
                         std::span<const std::string_view> paragraphs, float unit,
                         const ReaderLook& look);

// The top and bottom edges (view units) of the boxes draw_layout draws for the speaker, the
// when-name elements only `with_name`; none when it draws no box with an area. What the rest
// of the screen keeps clear of.
std::optional<VerticalExtent> layout_extent(const DialogLayout& layout, const SceneSettings& scene,
                                            std::string_view speaker, bool with_name,
                                            Diagnostics& diagnostics);

// The first content element's numbers and the first name element's text size (0 without
// one), view units; none when the layout has no content element.
struct ContentMetrics {
  float x = 0;
  float y = 0;
  float width = 0;   // 0 when automatic
  float height = 0;  // 0 when automatic
  float corner = 0;
  float line_width = 0;
  float text_size = 0;
  float name_text_size = 0;
  friend bool operator==(const ContentMetrics&, const ContentMetrics&) = default;
};
std::optional<ContentMetrics> content_metrics(const DialogLayout& layout,
                                              const SceneSettings& scene, std::string_view speaker,
                                              std::string_view prefix, Diagnostics& diagnostics);

// The default dialog box: `box` (view units) filled with text-fill, outlined with text-line,
// the lines inside it, and the name tag over its top edge when the name is not empty. Menu
// items and choice entries are drawn with it too, with their own box and colours.
void draw_default_box(Canvas& canvas, const LayoutBox& box, const ColorSet& colors, float unit,
                      const BoxText& text);

// The pill a name sits in, over a box's top edge: starting at `left` (view units), centred on
// `top`, `height` high, as wide as the name's advance plus `corner`, radius corner / 2; the
// name at `name_size` in name-line, corner / 2 inside the pill, centred on `top` between the
// font's ascender and descender. Menu titles use it with height 1.5 x name size.
struct NameTag {
  float left = 0;
  float top = 0;
  float height = 0;
  float corner = 0;
  float name_size = 0;
  float line = 0;
};
void draw_name_tag(Canvas& canvas, const NameTag& tag, std::string_view name, Color line_color,
                   Color fill_color, float unit);

// n copies of `box`, the i-th with ver + i * spacing - (n - 1) * spacing / 2.
std::vector<LayoutBox> stack_boxes(const LayoutBox& box, std::size_t count, float spacing);

// True when the point (view units) is inside the box; edges count as inside.
bool hit_test(const LayoutBox& box, Point point);

}  // namespace quillon
