// Diagnostics: one line per message. Readers report warnings through a Diagnostics sink that
// their caller owns; main uses the standard error sink, tests collect the lines.
#pragma once

#include <fmt/core.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quillon {

// Where a message or an error arises in a story's files, for a tool that points the author
// there (quillon's own lines never show it): a file and its 1-based line (0: the file as a
// whole), or a configuration key, whose file and line the tool looks up itself.
struct SourcePlace {
  SourcePlace() = default;
  SourcePlace(std::string in_file, std::size_t at_line = 0)  // NOLINT: {file, line} reads well
      : file(std::move(in_file)), line(at_line) {}
  static SourcePlace of_key(std::string key) {
    SourcePlace place;
    place.key = std::move(key);
    return place;
  }
  bool empty() const { return file.empty() && key.empty(); }

  std::string file;
  std::size_t line = 0;
  std::string key;
};

class Diagnostics {
 public:
  virtual ~Diagnostics() = default;
  // One message, without its line feed.
  virtual void line(std::string text) = 0;
  // One message about a place; a sink that does not keep places prints the message alone.
  virtual void line_at(const SourcePlace& place, std::string text) {
    (void)place;
    line(std::move(text));
  }

  template <typename... Args>
  void report(fmt::format_string<Args...> format, Args&&... args) {
    line(fmt::format(format, std::forward<Args>(args)...));
  }
  template <typename... Args>
  void report_at(const SourcePlace& place, fmt::format_string<Args...> format, Args&&... args) {
    line_at(place, fmt::format(format, std::forward<Args>(args)...));
  }
};

// Gives every message without a place of its own the place set here, for a reader that hands
// its sink on to code that knows nothing of places.
class PlacedDiagnostics final : public Diagnostics {
 public:
  explicit PlacedDiagnostics(Diagnostics& inner, SourcePlace where = {})
      : place(std::move(where)), inner_(inner) {}
  void line(std::string text) override { inner_.line_at(place, std::move(text)); }
  void line_at(const SourcePlace& where, std::string text) override {
    inner_.line_at(where, std::move(text));
  }
  SourcePlace place;

 private:
  Diagnostics& inner_;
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

// Keeps the lines, for tests, and beside each the place it came with (empty for none).
class CollectedDiagnostics final : public Diagnostics {
 public:
  void line(std::string text) override { line_at({}, std::move(text)); }
  void line_at(const SourcePlace& place, std::string text) override {
    lines.push_back(std::move(text));
    places.push_back(place);
  }
  std::vector<std::string> lines;
  std::vector<SourcePlace> places;
};

}  // namespace quillon
