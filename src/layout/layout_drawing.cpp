/*
 * Turns a parsed dialog layout, or a ready-made box, into canvas calls. Parameter names are first
 * resolved against the scene settings into numbers and colours in layout units, the reader's look
 * is then applied to them, and lengths become pixels only at drawing, when they are multiplied by
 * `unit`. Element and box positions are centres with y growing downwards, while text blocks take a
 * top left corner. The extent and metrics functions follow the same resolution without a canvas.
 * Nothing is kept between calls, so an undefined parameter is reported again on each one.
 */
#include "layout/layout_drawing.hpp"

#include <algorithm>
#include <cmath>
#include <string>

namespace quillon {

namespace {

constexpr Color kOpaqueBlack{0xff000000};

// "<prefix>-<name after its first '-'>", or the whole name after the prefix when it has none.
std::string prefixed_name(std::string_view name, std::string_view prefix) {
  // Only the part up to the first dash is replaced: with prefix "choice", "dialog-text-size"
  // becomes "choice-text-size", and "size" becomes "choice-size".
  const std::size_t dash = name.find('-');
  const std::string_view rest = dash == std::string_view::npos ? name : name.substr(dash + 1);
  std::string variant(prefix);
  variant += '-';
  variant += rest;
  return variant;
}

// Tries the prefixed variant, then the plain name, then gives the fallback. `lookup` must return
// something that tests false when the parameter is undefined and dereferences to the value
// otherwise.
template <typename T, typename Lookup>
T resolve(std::string_view name, std::string_view prefix, T fallback, Lookup lookup,
          Diagnostics& diagnostics, const char* kind) {
  // An empty name means the layout left the property out, which is allowed, so it gets the
  // fallback without a warning.
  if (name.empty()) return fallback;
  if (!prefix.empty()) {
    // A missing variant is no problem and goes unreported; only when the plain name fails too is
    // there a warning, and it names the plain one.
    if (auto value = lookup(prefixed_name(name, prefix))) return *value;
  }
  if (auto value = lookup(name)) return *value;
  diagnostics.report("Undefined {} parameter: {}", kind, name);
  return fallback;
}

// A rectangle centred on (x, y), in pixels.
Rect centred(float x, float y, float width, float height) {
  return Rect{x - width / 2, y - height / 2, width, height};
}

// Fill, then outline; a box without area or an outline without width leaves no call behind.
void draw_box(Canvas& canvas, Rect rect, float radius, Color fill, Color stroke, float line_width) {
  // Written as negated comparisons so that a NaN size is turned away along with zero and negative
  // ones.
  if (!(rect.width > 0) || !(rect.height > 0)) return;
  canvas.fill_rounded_rect(rect, radius, fill);
  if (line_width > 0) canvas.stroke_rounded_rect(rect, radius, line_width, stroke);
}

// A name in its pill: centred on the pill's middle between the font's ascender and descender,
// so that capitals and descenders keep clear of the outline on both sides.
TextStyle name_style(float size, Color color) {
  // With middle alignment the y handed to Canvas::text is the pill's centre line, not a baseline.
  return {.font = FontSlot::default_regular,
          .size = size,
          .color = color,
          .align = {HorizontalAlign::left, VerticalAlign::middle}};
}

// A layout element with its names replaced by values, still in layout units. apply_look and the
// growth step in draw_layout change it in place before anything is drawn.
struct ResolvedElement {
  float x, y, corner, line_width, text_size;
  Color fill, stroke;
  float width, height;  // 0 when automatic
};

// Both callers pass an empty prefix, so no variants are tried for whole elements; content_metrics
// resolves its own fields with one.
ResolvedElement resolve_element(const LayoutElement& element, const SceneSettings& scene,
                                std::string_view speaker, std::string_view prefix,
                                Diagnostics& diagnostics) {
  const auto number = [&](std::string_view name) {
    return resolve_number(scene, name, speaker, prefix, diagnostics);
  };
  const auto color = [&](std::string_view name) {
    return resolve_color(scene, name, speaker, prefix, diagnostics);
  };
  ResolvedElement out{};
  out.x = number(element.x);
  out.y = number(element.y);
  out.corner = number(element.corner);
  out.line_width = number(element.line_width);
  out.text_size = number(element.text_size);
  out.fill = color(element.fill);
  out.stroke = color(element.stroke);
  // An automatic size and a parameter whose value is 0 look the same from here on, so code that
  // must tell them apart has to ask the LayoutElement.
  out.width = element.width ? number(*element.width) : 0;
  out.height = element.height ? number(*element.height) : 0;
  return out;
}

// The element as the reader's look draws it: its text scaled (a name's pill, and any element's
// corner, growing with it above 1), and in high contrast black with white text and a thicker
// outline.
void apply_look(ResolvedElement& e, LayoutContent content, const ReaderLook& look) {
  // At a scale of 1.5 text size 20 becomes 30 and corner 10 becomes 15; at 0.8 the text shrinks to
  // 16 but the corner stays 10. The factors multiply in place, so this must run once per resolved
  // element.
  const float grown = std::max(look.text_scale, 1.0f);
  e.text_size *= look.text_scale;
  e.corner *= grown;
  if (content == LayoutContent::name) e.height *= grown;
  if (look.high_contrast) {
    e.fill = kContrastFill;
    e.stroke = kContrastText;
    // The contrast width is a minimum: an outline that is already thicker keeps its width.
    e.line_width = std::max(e.line_width, kContrastLine);
  }
}

// The height a box needs for `lines` visual lines of text at `text_size` inset by `corner`, as
// draw_text_block places them: the first baseline half a line below the inset, the last line's
// descenders, and half an inset below them.
float needed_height(std::size_t lines, float text_size, float corner) {
  // Half a line to the first baseline, lines - 1 steps and a quarter line for descenders make
  // lines - 0.25. Three lines at size 20 with corner 10 need 15 + 55 = 70. No lines count as one,
  // so an empty box keeps room for a line.
  return 1.5f * corner + text_size * (static_cast<float>(std::max<std::size_t>(lines, 1)) - 0.25f);
}

// Adds up the visual lines of the paragraphs at the box's width and text size. The box passed in
// carries no height, so growing a box afterwards does not change the count.
std::size_t block_lines(Canvas& canvas, std::span<const std::string_view> paragraphs,
                        const TextBox& box, float unit) {
  std::size_t lines = 0;
  for (const std::string_view paragraph : paragraphs) {
    lines += paragraph_lines(canvas, paragraph, box, unit);
  }
  return lines;
}

}  // namespace

// How far a box ending at `bottom` must move up to end at the limit, but at most `lift_most`. With
// limit 680 and most 40, a bottom of 700 gives 20, 800 gives 40 and 600 gives 0. `lift_most` must
// not be negative, as std::clamp needs ordered bounds.
float lift_above(const ReaderLook& look, float bottom) {
  return std::clamp(bottom - look.lift_limit, 0.0f, look.lift_most);
}

// The box's text size and corner are used as they stand: the text scale only decides whether to
// fit at all, so they must already be scaled on entry.
LayoutBox fit_dialog_box(Canvas& canvas, LayoutBox box,
                         std::span<const std::string_view> paragraphs, float unit,
                         const ReaderLook& look) {
  // At a scale of 1 or below the box comes back untouched, without a lift either.
  if (!(look.text_scale > 1)) return box;
  // Taken before the height changes, since this is the edge that stays put while the box grows
  // upwards.
  const float bottom = box.ver + box.height / 2;
  const std::size_t lines = block_lines(canvas, paragraphs,
                                        TextBox{.left = box.hor - box.width / 2,
                                                .top = box.ver - box.height / 2,
                                                .width = box.width,
                                                .corner = box.corner,
                                                .text_size = box.text_size},
                                        unit);
  box.height = std::max(box.height, needed_height(lines, box.text_size, box.corner));
  // A box ending at 500 that grows from 100 to 140 gets its centre at 430 instead of 450, before
  // any lift.
  box.ver = bottom - box.height / 2 - lift_above(look, bottom);
  return box;
}

// The speaker goes into both lookups, so a variant that is found wins even where the plain name
// has a value for this speaker.
float resolve_number(const SceneSettings& scene, std::string_view name, std::string_view speaker,
                     std::string_view prefix, Diagnostics& diagnostics) {
  return resolve<float>(
      name, prefix, 0.0f, [&](std::string_view key) { return scene.custom_number(key, speaker); },
      diagnostics, "number");
}

Color resolve_color(const SceneSettings& scene, std::string_view name, std::string_view speaker,
                    std::string_view prefix, Diagnostics& diagnostics) {
  return resolve<Color>(
      name, prefix, kOpaqueBlack,
      [&](std::string_view key) { return scene.custom_color(key, speaker); }, diagnostics, "color");
}

// Works in three passes: resolve each shown element, grow and lift them together, then draw in
// file order. The returned extent is in layout units after growth and lift, and empty when no
// shown element has a height.
std::optional<VerticalExtent> draw_layout(Canvas& canvas, const DialogLayout& layout,
                                          const SceneSettings& scene, std::string_view speaker,
                                          float unit, const BoxText& text,
                                          Diagnostics& diagnostics) {
  const ReaderLook& look = scene.reader_look();
  // The pointers refer into `layout.elements`, which stays unchanged for the whole call.
  std::vector<std::pair<const LayoutElement*, ResolvedElement>> shown;
  for (const LayoutElement& element : layout.elements) {
    // Skipped before resolving, so a hidden element neither warns about its parameters nor counts
    // towards growth or extent.
    if (element.visibility == LayoutVisibility::when_name && text.name.empty()) continue;
    shown.emplace_back(&element, resolve_element(element, scene, speaker, "", diagnostics));
    apply_look(shown.back().second, element.content, look);
  }
  if (look.text_scale > 1) {
    // The first content element grows with its lines, its bottom edge kept; the elements above
    // its middle (a name tag on its top edge) move up with its top. Then the whole box clears
    // the grown toolbar where it can.
    for (auto& [element, content] : shown) {
      if (element->content != LayoutContent::content) continue;
      const std::size_t lines = block_lines(canvas, text.lines,
                                            TextBox{.left = content.x - content.width / 2,
                                                    .top = content.y - content.height / 2,
                                                    .width = content.width,
                                                    .corner = content.corner,
                                                    .text_size = content.text_size},
                                            unit);
      // Never negative: a box with room to spare keeps its height.
      const float grown =
          std::max(0.0f, needed_height(lines, content.text_size, content.corner) - content.height);
      const float middle = content.y;
      // Measured from the bottom before growth, which is still right afterwards because growth
      // keeps the bottom edge.
      const float lift = lift_above(look, content.y + content.height / 2);
      // Say the content is centred at 600 with height 100 and needs 140. A name tag at 550, on its
      // top edge, moves to 510; the content becomes 140 high around 580, so its top is 510 as well
      // and its bottom still 650. Any lift then comes off both.
      for (auto& [other, e] : shown) {
        // The content element is moved after the loop by its own rule, half the growth instead of
        // all of it.
        if (&e == &content) continue;
        if (e.y < middle) e.y -= grown;
        e.y -= lift;
      }
      content.height += grown;
      content.y -= grown / 2 + lift;
      // Later content elements were only shifted, not grown to fit.
      break;
    }
  }
  std::optional<VerticalExtent> extent;
  for (const auto& [element, e] : shown) {
    if (e.height > 0) {
      // Kept in layout units, unlike the rectangles below.
      const VerticalExtent box{e.y - e.height / 2, e.y + e.height / 2};
      extent = extent ? VerticalExtent{std::min(extent->top, box.top),
                                       std::max(extent->bottom, box.bottom)}
                      : box;
    }
    const float r = e.corner * unit;
    const float line_width = e.line_width * unit;
    if (element->content == LayoutContent::name) {
      const float size = e.text_size * unit;
      // Asked of the layout element because the resolved width is 0 in this case.
      const bool automatic = !element->width;
      const float advance = size > 0 && !text.name.empty()
                                ? canvas.measure_text(FontSlot::default_regular, size, text.name)
                                : 0;
      // An automatic pill leaves half a corner on each side of the name: advance 80 and corner 20
      // give 100, with the text starting 10 in. A fixed width starts the text a full corner in.
      const float width = automatic ? advance + r : e.width * unit;
      const Rect rect = centred(e.x * unit, e.y * unit, width, e.height * unit);
      draw_box(canvas, rect, r / 2, e.fill, e.stroke, line_width);
      if (size > 0 && !text.name.empty()) {
        canvas.text({rect.x + (automatic ? r / 2 : r), e.y * unit}, text.name,
                    name_style(size, e.stroke));
      }
    } else {
      const Rect rect = centred(e.x * unit, e.y * unit, e.width * unit, e.height * unit);
      draw_box(canvas, rect, r, e.fill, e.stroke, line_width);
      // Takes layout units together with `unit`, whereas draw_box above takes pixels that are
      // already multiplied.
      draw_text_block(canvas, text.lines, text.reveal,
                      TextBox{.left = e.x - e.width / 2,
                              .top = e.y - e.height / 2,
                              .width = e.width,
                              .corner = e.corner,
                              .text_size = e.text_size},
                      e.stroke, e.line_width, unit);
    }
  }
  return extent;
}

// Resolves elements as the layout states them, without the reader's look, so at a text scale above
// 1 draw_layout can return a different extent.
std::optional<VerticalExtent> layout_extent(const DialogLayout& layout, const SceneSettings& scene,
                                            std::string_view speaker, bool with_name,
                                            Diagnostics& diagnostics) {
  std::optional<VerticalExtent> extent;
  for (const LayoutElement& element : layout.elements) {
    if (element.visibility == LayoutVisibility::when_name && !with_name) continue;
    const ResolvedElement e = resolve_element(element, scene, speaker, "", diagnostics);
    if (!(e.height > 0)) continue;  // draw_box draws nothing without an area
    const VerticalExtent box{e.y - e.height / 2, e.y + e.height / 2};
    extent = extent ? VerticalExtent{std::min(extent->top, box.top),
                                     std::max(extent->bottom, box.bottom)}
                    : box;
  }
  return extent;
}

// Describes the first content element, with the text size of the first name element beside it, and
// is empty when there is no content element. Here the prefix matters: each parameter is tried as
// its variant first. Visibility plays no part.
std::optional<ContentMetrics> content_metrics(const DialogLayout& layout,
                                              const SceneSettings& scene, std::string_view speaker,
                                              std::string_view prefix, Diagnostics& diagnostics) {
  const LayoutElement* content = nullptr;
  const LayoutElement* name = nullptr;
  for (const LayoutElement& element : layout.elements) {
    if (element.content == LayoutContent::content && content == nullptr) content = &element;
    if (element.content == LayoutContent::name && name == nullptr) name = &element;
  }
  if (content == nullptr) return std::nullopt;
  const auto number = [&](std::string_view parameter) {
    return resolve_number(scene, parameter, speaker, prefix, diagnostics);
  };
  // In the reader's look, as the choice boxes are one-line boxes of a list.
  const ReaderLook& look = scene.reader_look();
  // The height grows by the scale alone, not by counting lines as draw_layout does, and a scale
  // below 1 shrinks only the text sizes.
  const float grown = std::max(look.text_scale, 1.0f);
  const float line_width = number(content->line_width);
  return ContentMetrics{
      .x = number(content->x),
      .y = number(content->y),
      .width = content->width ? number(*content->width) : 0,
      .height = content->height ? number(*content->height) * grown : 0,
      .corner = number(content->corner) * grown,
      .line_width = look.high_contrast ? std::max(line_width, kContrastLine) : line_width,
      .text_size = number(content->text_size) * look.text_scale,
      .name_text_size = name != nullptr ? number(name->text_size) * look.text_scale : 0,
  };
}

void draw_default_box(Canvas& canvas, const LayoutBox& box, const ColorSet& colors, float unit,
                      const BoxText& text) {
  const float left = box.hor - box.width / 2;
  const float top = box.ver - box.height / 2;
  draw_box(canvas, centred(box.hor * unit, box.ver * unit, box.width * unit, box.height * unit),
           box.corner * unit, colors.text_fill, colors.text_line, box.line * unit);
  draw_text_block(canvas, text.lines, text.reveal,
                  TextBox{.left = left,
                          .top = top,
                          .width = box.width,
                          .corner = box.corner,
                          .text_size = box.text_size},
                  colors.text_line, box.line, unit);
  // The tag comes last so that it covers the box's top outline. For a box with left 100, top 500
  // and corner 20 it starts at x 120 and spans y 490 to 510.
  if (!text.name.empty()) {
    draw_name_tag(canvas,
                  NameTag{.left = left + box.corner,
                          .top = top,
                          .height = box.corner,
                          .corner = box.corner,
                          .name_size = box.name_size,
                          .line = box.line},
                  text.name, colors.name_line, colors.name_fill, unit);
  }
}

// `tag.top` is the pill's vertical centre, not its upper edge. The line colour comes before the
// fill here, the reverse of draw_box.
void draw_name_tag(Canvas& canvas, const NameTag& tag, std::string_view name, Color line_color,
                   Color fill_color, float unit) {
  const float size = tag.name_size * unit;
  if (!(unit > 0)) return;
  // Without a name or a text size the pill is just one corner wide and no text is drawn.
  const float advance =
      size > 0 && !name.empty() ? canvas.measure_text(FontSlot::default_regular, size, name) : 0;
  const float corner = tag.corner * unit;
  const float height = tag.height * unit;
  const Rect pill{tag.left * unit, tag.top * unit - height / 2, advance + corner, height};
  draw_box(canvas, pill, corner / 2, fill_color, line_color, tag.line * unit);
  if (size > 0 && !name.empty()) {
    canvas.text({pill.x + corner / 2, tag.top * unit}, name, name_style(size, line_color));
  }
}

// `spacing` runs from centre to centre, and the stack as a whole stays centred on the given box.
// Three boxes around 500 at spacing 100 sit at 400, 500 and 600; two sit at 450 and 550.
std::vector<LayoutBox> stack_boxes(const LayoutBox& box, std::size_t count, float spacing) {
  std::vector<LayoutBox> boxes(count, box);
  // The test for zero keeps the unsigned `count - 1` from wrapping around; the result is then an
  // empty list.
  const float middle = static_cast<float>(count > 0 ? count - 1 : 0) * spacing / 2;
  for (std::size_t i = 0; i < count; ++i) {
    boxes[i].ver = box.ver + static_cast<float>(i) * spacing - middle;
  }
  return boxes;
}

// Point and box must be in the same units. The edges count as inside, so two boxes that touch both
// accept a point on their shared edge, and rounded corners are treated as square.
bool hit_test(const LayoutBox& box, Point point) {
  return std::abs(point.x - box.hor) <= box.width / 2 &&
         std::abs(point.y - box.ver) <= box.height / 2;
}

}  // namespace quillon
