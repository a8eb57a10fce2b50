#include "text/formatted_text.hpp"

#include <algorithm>
#include <cmath>

#include "fonts/font_slot.hpp"
#include "util/unicode.hpp"

namespace quillon {

RevealStepResult reveal_step(std::string_view line, std::size_t shown, float timer,
                             float letter_time) {
  shown = std::min(shown, line.size());
  if (letter_time == 0) return {line.size(), timer, true};
  // A speed of 0 divides into an infinite letter time; NaN and negative times come from the
  // same settings. None of them may loop or reveal anything.
  if (!(letter_time > 0) || std::isinf(letter_time)) {
    return {shown, timer, shown == line.size()};
  }
  while (timer >= letter_time && shown < line.size()) {
    timer -= letter_time;
    shown += decode_utf8(line, shown).second;
  }
  return {shown, timer, shown == line.size()};
}

namespace {

struct Flags {
  bool bold = false;
  bool italic = false;
  bool mono = false;
  bool small = false;
  bool low = false;
  bool underline = false;
  bool strike = false;
  bool escape = false;
};

bool is_markup(char c) {
  return kMarkupCharacters.find(c) != std::string_view::npos;
}

void apply_markup(Flags& flags, char c) {
  switch (c) {
    case '*':
      flags.bold = !flags.bold;
      break;
    case '/':
      flags.italic = !flags.italic;
      break;
    case '`':
      flags.mono = !flags.mono;
      break;
    case '^':
      flags.small = !flags.small;
      break;
    case '|':
      flags.low = !flags.low;
      break;
    case '_':
      flags.underline = !flags.underline;
      break;
    case '~':
      flags.strike = !flags.strike;
      break;
    default:
      flags.escape = true;
      break;
  }
}

FontSlot font_of(const Flags& flags) {
  FontStyle style = FontStyle::regular;
  if (flags.bold) style = style | FontStyle::bold;
  if (flags.italic) style = style | FontStyle::italic;
  return font_slot(flags.mono ? FontFamily::mono : FontFamily::sans, style);
}

// A run's size, and where it stands: `shift` down from the line's top (the top of its em box),
// or, for small text, on the line's own baseline, where smaller print reads as part of the
// line instead of hanging from the line above.
struct SizeShift {
  float size;
  float shift;
  bool on_baseline = false;
};

SizeShift size_of(const Flags& flags, float s) {
  if (flags.small && flags.low) return {s / 1.5f, s / 3};
  if (flags.small) return {s * 0.5f, 0, true};
  if (flags.low) return {s / 3, s / 1.5f};
  return {s, 0, true};
}

std::size_t skip_white_space(std::string_view text, std::size_t from, std::size_t end) {
  while (from < end) {
    const auto [c, length] = decode_utf8(text, from);
    if (!is_white_space(c)) break;
    from += length;
  }
  return from;
}

// How many bytes of text.substr(from) fit into `width`, as break_text would answer for the whole
// rest, but asking only about a window of it: a line holds a few hundred bytes, and breaking
// the whole rest of a paragraph of megabytes for each of its lines would cost time and memory
// for text no line can show. The window grows until the answer stops short of its end by more
// than line breaking looks ahead, or it holds the whole rest.
std::size_t fitting_bytes(Canvas& canvas, FontSlot font, float size, std::string_view text,
                          std::size_t from, float width) {
  constexpr std::size_t kLookahead = 64;
  std::size_t window = 1024;
  for (;;) {
    std::size_t end = std::min(text.size(), from + window);
    while (end < text.size() && end > from &&
           (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) {
      --end;  // a whole character
    }
    const std::size_t fits = canvas.break_text(font, size, text.substr(from, end - from), width);
    if (end == text.size() || fits + kLookahead < end - from) return fits;
    window *= 4;
  }
}

}  // namespace

std::size_t draw_paragraph(Canvas& canvas, std::string_view text, std::size_t show_bytes,
                           const ParagraphPlacement& placement) {
  const float s = placement.size;
  if (!(s > 0)) return 0;
  show_bytes = std::min(show_bytes, text.size());
  Flags flags;
  float x = placement.left;
  bool line_start = true;
  std::size_t line = 0;
  std::size_t i = 0;
  // The layout always runs over the whole paragraph, so the shown part wraps exactly as the
  // full text will and the line count is the full text's; past the shown bytes runs are only
  // measured.
  while (i < text.size()) {
    const FontSlot font = font_of(flags);
    const SizeShift drawn = size_of(flags, s);
    // A line's top lies at most a size above its baseline; below the surface nothing shows.
    if (line_start &&
        placement.baseline + static_cast<float>(line) * s - s > placement.visible_bottom) {
      break;
    }
    const std::size_t fits = fitting_bytes(canvas, font, drawn.size, text, i, placement.right - x);
    if (fits == 0) {
      // A font or size change late in a line can leave too little room for the next piece;
      // it belongs on the next line. Only a piece that fits no line ends the paragraph.
      if (line_start) break;
      x = placement.left;
      line_start = true;
      ++line;
      continue;
    }
    const std::size_t n = i + fits;
    std::size_t scan = i;
    if (flags.escape) {
      scan += decode_utf8(text, scan).second;
      flags.escape = false;
    }
    while (scan < n && !is_markup(text[scan])) ++scan;
    const std::size_t run_end = scan;
    std::size_t run_begin = i;
    if (line_start) run_begin = skip_white_space(text, run_begin, run_end);

    if (run_begin < run_end) {
      const std::string_view run = text.substr(run_begin, run_end - run_begin);
      float advance;
      if (run_begin < show_bytes) {
        const std::size_t shown_end = std::min(run_end, show_bytes);
        const std::string_view shown = text.substr(run_begin, shown_end - run_begin);
        // Shifts and decoration offsets are measured from the top of the em box: the line's
        // top lies an ascender (at the base size) above its baseline, and a run's baseline an
        // ascender (at its drawn size) below the run's top.
        const float line_baseline = placement.baseline + static_cast<float>(line) * s;
        float y = line_baseline;
        float top = 0;
        const bool decorated = flags.underline || flags.strike;
        if (!drawn.on_baseline || decorated) {
          const float ascender = canvas.font_metrics(font, s).ascender;
          const float run_ascender = ascender * (drawn.size / s);
          top = drawn.on_baseline ? line_baseline - run_ascender
                                  : line_baseline - ascender + drawn.shift;
          y = top + run_ascender;
        }
        advance = canvas.text(
            {x, y}, shown, TextStyle{.font = font, .size = drawn.size, .color = placement.color});
        if (decorated) {
          if (flags.underline) {
            canvas.line({x, top + drawn.size}, {x + advance, top + drawn.size},
                        placement.stroke_width, placement.color);
          }
          if (flags.strike) {
            const float strike_y = top + drawn.size / 1.5f;
            canvas.line({x - drawn.size / 4, strike_y}, {x + advance + drawn.size / 4, strike_y},
                        placement.stroke_width, placement.color);
          }
        }
        if (shown_end < run_end) advance = canvas.measure_text(font, drawn.size, run);
      } else {
        advance = canvas.measure_text(font, drawn.size, run);
      }
      x += advance;
      line_start = false;
    }

    i = run_end;
    if (i < n) {
      apply_markup(flags, text[i]);
      ++i;
    }
    if (i >= n) {
      x = placement.left;
      line_start = true;
      ++line;
    }
  }
  return line;
}

namespace {

ParagraphPlacement block_placement(const TextBox& box, float unit, Color color, float line_width) {
  const float s = box.text_size * unit;
  return {
      .size = s,
      .left = (box.left + box.corner) * unit,
      .right = (box.left + box.width - box.corner) * unit,
      // The first line's glyphs stand inside the box, a corner below its top edge.
      .baseline = (box.top + box.corner) * unit + s / 2,
      .color = color,
      .stroke_width = line_width * unit,
  };
}

}  // namespace

std::size_t paragraph_lines(Canvas& canvas, std::string_view paragraph, const TextBox& box,
                            float unit) {
  if (!(unit > 0) || !(box.text_size * unit > 0)) return 0;
  // Nothing shown: the paragraph is only measured, its lines counted for the whole text.
  return draw_paragraph(canvas, paragraph, 0, block_placement(box, unit, Color{}, 0));
}

void draw_text_block(Canvas& canvas, std::span<const std::string_view> paragraphs,
                     std::optional<RevealPosition> reveal, const TextBox& box, Color color,
                     float line_width, float unit) {
  const float s = box.text_size * unit;
  if (!(unit > 0) || !(s > 0)) return;
  ParagraphPlacement placement = block_placement(box, unit, color, line_width);
  placement.visible_bottom = static_cast<float>(canvas.size().height) - canvas.origin().y;
  for (std::size_t k = 0; k < paragraphs.size(); ++k) {
    if (placement.baseline - s > placement.visible_bottom) break;
    std::size_t show = paragraphs[k].size();
    if (reveal) {
      if (k > reveal->line) break;
      if (k == reveal->line) show = reveal->shown;
    }
    const std::size_t lines = draw_paragraph(canvas, paragraphs[k], show, placement);
    placement.baseline += static_cast<float>(lines) * s;
  }
}

std::string plain_text(std::string_view paragraph) {
  std::string plain;
  plain.reserve(paragraph.size());
  bool escaped = false;
  for (const char c : paragraph) {
    if (escaped || !is_markup(c)) {
      plain += c;
      escaped = false;
    } else if (c == '\\') {
      escaped = true;
    }
  }
  return plain;
}

}  // namespace quillon
