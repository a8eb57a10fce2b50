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

// `text` with every C0 control character but tab, and DEL, written as "\x1b" (two lowercase
// hex digits), so that text from a story file cannot drive the terminal it is printed on.
// Everything else, including UTF-8 beyond ASCII, is kept as it is.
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
