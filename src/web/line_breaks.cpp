// line_breaks: prints where the player may break, and at a few widths does break, every text line
// of the stories named on the command line, one text per paragraph of output. Built for the
// desktop and for the web (run by node), the two outputs must be the same: both builds then lay
// out a story's text alike (scripts/compare-line-breaks).
#include <unicode/putil.h>

#include <cstdio>
#include <string>
#include <variant>
#include <vector>

#include "fonts/font_engine.hpp"
#include "start/launcher.hpp"
#include "start/startup.hpp"
#include "text/formatted_text.hpp"
#include "util/diagnostics.hpp"

namespace {

// A dialog box's usual text size, and widths from a narrow box to a wide one, in pixels.
constexpr float kTextSize = 24;
constexpr float kWidths[] = {160, 320, 640, 1280};

void print_breaks(quillon::FontEngine& fonts, const std::string& text) {
  std::printf("%s\n  may break after:", quillon::escape_control_characters(text).c_str());
  for (const auto& opportunity : fonts.break_opportunities(text)) {
    std::printf(" %zu%s", opportunity.position, opportunity.mandatory ? "!" : "");
  }
  std::printf("\n");
  for (const float width : kWidths) {
    std::printf("  lines at %g:", static_cast<double>(width));
    for (const auto& line :
         fonts.break_lines(quillon::FontSlot::default_regular, kTextSize, text, width)) {
      // Widths to a hundredth of a pixel: what decides a break, without float noise.
      std::printf(" %zu-%zu/%.2f", line.first, line.end, static_cast<double>(line.width));
    }
    std::printf("\n");
  }
}

}  // namespace

int main(int argc, char** argv) {
#ifdef QUILLON_ICU_DATA_DIR
  // The web build's line-breaking data is a file of its own, not part of the program.
  u_setDataDirectory(QUILLON_ICU_DATA_DIR);
#endif
  quillon::StderrDiagnostics diag;
  auto fonts = quillon::FontEngine::with_builtin_fonts();
  if (!fonts) {
    diag.line("line_breaks: " + fonts.error());
    return 1;
  }
  if (argc < 2) {
    diag.line("usage: line_breaks STORY.qlx...");
    return 1;
  }
  for (int i = 1; i < argc; ++i) {
    const std::vector<std::string> args{argv[i]};
    auto input = quillon::launch(args);
    if (!input) {
      diag.line(input.error().message);
      return 1;
    }
    auto started = quillon::start_story(std::move(*input), diag);
    if (!started) {
      diag.line(started.error().message);
      return 1;
    }
    std::printf("# %s\n", argv[i]);
    std::visit(
        [&](auto& story) {
          for (const auto& [event, dialog] : story.event_dialogs) {
            for (const auto& block : dialog.blocks) {
              for (const auto& line : block.lines) {
                print_breaks(*fonts, quillon::plain_text(line.text));
              }
            }
          }
        },
        started->story);
  }
  return 0;
}
