/*
 * Queues short timed texts and draws them as a stack of pills. Posting appends to one list and
 * expire trims it, while drawing only reads it, taking the places from notice_tops and the fade
 * from notice_opacity. No clock is kept here, so post, expire and draw_notices need times from the
 * same one.
 */
#include "player/screens/notices.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

namespace quillon {
namespace {

// View units: the gap above the first notice and between two, and around the kept-clear band.
constexpr float kNoticeGap = 0.15f;

Color faded(Color color, float opacity) {
  // Scales the colour's own alpha, so 200 at opacity 0.5 becomes 100; an opacity outside 0 to 1
  // could leave the byte's range.
  const auto alpha = static_cast<std::uint8_t>(std::lround(color.a() * opacity));
  return Color::from_rgba(color.r(), color.g(), color.b(), alpha);
}

}  // namespace

void Notices::post(std::string text, double now) {
  // Making room before adding keeps the count at kMostNotices or below, and the erased front is
  // the oldest.
  if (shown_.size() == kMostNotices) shown_.erase(shown_.begin());
  shown_.push_back({std::move(text), now});
}

void Notices::expire(double now) {
  std::erase_if(shown_,
                [&](const Notice& notice) { return now - notice.posted >= kNoticeSeconds; });
}

float notice_opacity(double posted, double now) {
  // Posted at 10, a notice is opaque until 11.5; at 11.75 it has 0.25 s left, which gives 0.5.
  const double left = kNoticeSeconds - (now - posted);
  if (left >= kNoticeFadeSeconds) return 1;
  if (left <= 0) return 0;
  return static_cast<float>(left / kNoticeFadeSeconds);
}

std::vector<std::optional<float>> notice_tops(std::size_t count, float height, float view_height,
                                              std::optional<KeptClear> kept_clear) {
  std::vector<std::optional<float>> tops(count);
  const float bottom_edge = view_height / 2 - kNoticeGap;
  float top = -view_height / 2 + kNoticeGap;
  for (std::size_t i = 0; i < count; ++i) {
    // The band counts as one gap taller on both sides. With height 1 and a band from -3.5 to -2, a
    // top of -3.7 would end at -2.7, so it moves to -1.85; the strict comparison lets later
    // notices stack on from there.
    if (kept_clear && top < kept_clear->bottom + kNoticeGap &&
        top + height > kept_clear->top - kNoticeGap) {
      top = kept_clear->bottom + kNoticeGap;
    }
    if (top + height > bottom_edge) break;
    tops[i] = top;
    top += height + kNoticeGap;
  }
  return tops;
}

void draw_notices(Canvas& canvas, const Notices& notices, double now, const SceneSettings& scene,
                  float unit, float view_height, std::optional<KeptClear> kept_clear) {
  if (notices.shown().empty() || !(unit > 0)) return;
  const LayoutBox menu = scene.layout_box(LayoutBoxName::menu, "");
  const ColorSet colors = scene.color_set(ColorArea::menu, ColorState::normal, "");
  const float text_size = menu.text_size;
  const float height = 2 * text_size;
  const float widest = canvas.size().width / unit - 2 * kNoticeGap;
  const auto tops = notice_tops(notices.shown().size(), height, view_height, kept_clear);
  for (std::size_t i = 0; i < tops.size(); ++i) {
    if (!tops[i]) break;
    const Notice& notice = notices.shown()[i];
    const float opacity = notice_opacity(notice.posted, now);
    // A notice that has run out but is not yet expired keeps its place in the stack, undrawn.
    if (!(opacity > 0)) continue;
    // A text wider than the window is drawn smaller instead of cut.
    float size = text_size * unit;
    const float advance = canvas.measure_text(FontSlot::default_regular, size, notice.text);
    const float room = (widest - 2 * text_size) * unit;
    float shown_advance = advance;
    // An advance of 800 in a room of 600 scales the size by 0.75; without the second test a tiny
    // window would give a zero or negative size.
    if (advance > room && room > 0) {
      size *= room / advance;
      shown_advance = room;
    }
    const float width = shown_advance + 2 * text_size * unit;
    const Rect pill{-width / 2, *tops[i] * unit, width, height * unit};
    canvas.fill_rounded_rect(pill, pill.height / 2, faded(colors.name_fill, opacity));
    if (menu.line > 0) {
      canvas.stroke_rounded_rect(pill, pill.height / 2, menu.line * unit,
                                 faded(colors.name_line, opacity));
    }
    canvas.text({0, pill.y + pill.height / 2}, notice.text,
                {.font = FontSlot::default_regular,
                 .size = size,
                 .color = faded(colors.name_line, opacity),
                 .align = {HorizontalAlign::center, VerticalAlign::middle}});
  }
}

}  // namespace quillon
