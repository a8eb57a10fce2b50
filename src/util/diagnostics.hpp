// Diagnostics: one line per message. Readers report warnings through a Diagnostics sink that
// their caller owns; main uses the standard error sink, tests collect the lines.
#pragma once

#include <fmt/core.h>

#include <string>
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

// Writes every line to standard error, followed by a line feed.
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
