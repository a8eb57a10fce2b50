// Formatted text: the inline markup of dialog lines (bold, italic, mono, small, low,
// underline, strike, escape), a paragraph laid out over the canvas's line breaking, a block of
// paragraphs in a box, and the reveal step that shows a line letter by letter.
#pragma once

#include <cstddef>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "canvas/canvas.hpp"
#include "util/geometry.hpp"

namespace quillon {

// The markup characters: *bold*, /italic/, `mono`, ^small^, |low|, _underline_, ~strike~, each
// switching its style on and off, and the backslash, which shows the next character as it is.
inline constexpr std::string_view kMarkupCharacters = "*/`^|_~\\";

// How far the block being read is shown: lines before `line` in full, line `line` up to
// `shown` bytes (always at a character boundary), later lines not at all.
struct RevealPosition {
  std::size_t line = 0;
  std::size_t shown = 0;
  friend bool operator==(const RevealPosition&, const RevealPosition&) = default;
};

struct RevealStepResult {
  std::size_t shown = 0;  // bytes of the line now shown
  float timer = 0;        // seconds left over
  bool complete = false;  // the whole line is shown
};

// One character per `letter_time` seconds: while timer >= letter_time and characters remain,
// timer -= letter_time and one more character (all its bytes) is shown. A letter time of 0
// shows the rest at once; a letter time that is not positive and finite (a speed of 0 makes
// it infinite) shows nothing more.
RevealStepResult reveal_step(std::string_view line, std::size_t shown, float timer,
                             float letter_time);

// The text of a paragraph as it reads, without its markup: the eight markup characters are
// dropped, and an escaped character is kept as it is (what self-voicing says aloud).
std::string plain_text(std::string_view paragraph);

// Where a paragraph goes, in pixels relative to the canvas origin.
struct ParagraphPlacement {
  float size = 0;          // the base font size s; also the line height
  float left = 0;          // x of every visual line's start
  float right = 0;         // the right limit lines wrap at
  float baseline = 0;      // the first visual line's baseline
  Color color;             // text and decoration lines
  float stroke_width = 0;  // underline and strike lines
  // Nothing below this y can show (the surface's bottom edge): the layout stops at the first
  // visual line whose top lies below it, so a text far longer than the view costs no more
  // than the lines that can be seen.
  float visible_bottom = std::numeric_limits<float>::infinity();
};

// Draws the first `show_bytes` bytes of `text` (a paragraph with markup) and returns the
// number of visual lines the whole paragraph occupies, counted for the full text, so the shown
// part wraps exactly as the whole will. Each run costs one break measurement and one draw (or,
// past the shown part, one measurement). Visual lines are `size` apart; leading white space of
// a visual line is not drawn. Small text stands on the line's baseline. Other vertical offsets
// are measured from the top of the em box, an ascender above the baseline: a low run's box is
// shifted down from the line's top (it sits low without leaving the line), and underline and
// strike lines lie at the run's box top plus its size and plus its size / 1.5. A piece that does
// not fit the rest of a line after a font change starts the next line; one that fits no line ends
// the paragraph. A size that is not positive draws nothing and counts 0 lines. The layout stops at
// the first visual line that starts below `visible_bottom`; the count then ends there too.
std::size_t draw_paragraph(Canvas& canvas, std::string_view text, std::size_t show_bytes,
                           const ParagraphPlacement& placement);

// A box as the text block sees it, in view units: its left and top edges, its width, the
// inset (corner) and the text size.
struct TextBox {
  float left = 0;
  float top = 0;
  float width = 0;
  float corner = 0;
  float text_size = 0;
};

// The visual lines draw_text_block gives `paragraph` in the box at `unit`; 0 when it draws
// nothing (no unit or size, or not even the first piece fits).
std::size_t paragraph_lines(Canvas& canvas, std::string_view paragraph, const TextBox& box,
                            float unit);

// Draws the paragraphs one below the other inside the box (view units times `unit` pixels,
// relative to the canvas origin): s = text size x unit, lines from (left + corner) x unit to
// (left + width - corner) x unit, the first baseline at (top + corner) x unit + s / 2, each
// paragraph below the visual lines of those above it. With a reveal position the paragraphs
// before its line are drawn in full, its line up to `shown` bytes, later ones not at all.
// A unit or text size that is not positive draws nothing. Lines below the canvas's surface are
// not laid out.
void draw_text_block(Canvas& canvas, std::span<const std::string_view> paragraphs,
                     std::optional<RevealPosition> reveal, const TextBox& box, Color color,
                     float line_width, float unit);

}  // namespace quillon
