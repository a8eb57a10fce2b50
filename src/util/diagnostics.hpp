// Diagnostics: one line per message. Readers report warnings through a Diagnostics sink that
// their caller owns; main uses the standard error sink, tests collect the lines.
#pragma once

#include <fmt/core.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quillon {

class Diagnostics {
 public:
  virtual ~Diagnostics() = default;
  // One message, without its line feed.
  virtual void line(std::string text) = 0;

  template <typename... Args>
  void report(fmt::format_string<Args...> format, Args&&... args) {
    line(fmt::format(format, std::forward<Args>(args)...));
  }
};

// `text` as it may be written to a terminal or a text report: every C0 control character but
// tab, and DEL, written as "\x1b" (two lowercase hex digits); every C1 control character
// (U+0080 to U+009F) as "\u009b"; and a stray byte 0x80 to 0x9F that is part of no UTF-8
// character (a terminal reading 8-bit text takes it for a C1 control) as "\x9b". So text from a
// story file cannot drive the terminal it is printed on. Everything else, including UTF-8
// beyond ASCII and the other bytes of malformed UTF-8, is kept as it is. Both programs write
// every text of theirs through it.
std::string escape_control_characters(std::string_view text);

// Writes every line to standard error, followed by a line feed. Our own messages hold no
// control characters; those in a line come from input and are escaped.
class StderrDiagnostics final : public Diagnostics {
 public:
  void line(std::string text) override;
};

// Keeps the lines, for tests.
class CollectedDiagnostics final : public Diagnostics {
 public:
  void line(std::string text) override { lines.push_back(std::move(text)); }
  std::vector<std::string> lines;
};

}  // namespace quillon
