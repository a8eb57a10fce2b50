#include "util/diagnostics.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>

#include "support/temp_dir.hpp"
#include "util/files.hpp"

namespace quillon {
namespace {

TEST(Diagnostics, ControlCharactersFromInputAreEscaped) {
  struct Case {
    std::string_view text, escaped;
  };
  const Case cases[] = {
      {"Setting not available: \x1b[2J\x1b]0;owned\a",
       R"(Setting not available: \x1b[2J\x1b]0;owned\x07)"},
      {std::string_view("a\0b\rc\nd\x7f"
                        "e",
                        9),
       R"(a\x00b\x0dc\x0ad\x7fe)"},
      {"tab\tstays", "tab\tstays"},
      {"Zoë — 名前 \\x1b", "Zoë — 名前 \\x1b"},
      {"\x1f\x20", "\\x1f "},
      // C1 controls are escaped by their code point: CSI, NEL, and the first and last.
      {"\xc2\x9b"
       "2J \xc2\x85 \xc2\x80\xc2\x9f",
       R"(\u009b2J \u0085 \u0080\u009f)"},
      // The characters next to them, and those whose later bytes look like C1, stay.
      {"\xc2\xa0 \xc2\xbf \xe2\x82\xac \xf0\x9f\x98\x80 \xe2\x80\x9b",
       "\xc2\xa0 \xc2\xbf \xe2\x82\xac \xf0\x9f\x98\x80 \xe2\x80\x9b"},
      // A stray byte a terminal reading 8-bit text takes for a C1 control is escaped as a
      // byte; other stray bytes are kept.
      {"\x9b"
       "2J \x80 \xc2 \xff \xe2\x82",
       "\\x9b2J \\x80 \xc2 \xff \xe2\\x82"},
  };
  for (const auto& c : cases) EXPECT_EQ(escape_control_characters(c.text), c.escaped) << c.escaped;
}

// What reaches standard error is the escaped line and its line feed.
TEST(Diagnostics, TheStandardErrorSinkEscapesEveryLine) {
  test_support::TempDir dir;
  const std::string path = dir.write("err", "");
  std::fflush(stderr);
  const int saved = ::dup(STDERR_FILENO);
  ASSERT_NE(std::freopen(path.c_str(), "w", stderr), nullptr);
  StderrDiagnostics diagnostics;
  diagnostics.report("Setting not available: {}", "Timing:\x1b]2;title\a");
  diagnostics.report("Unknown user setting: {}",
                     "naïve\xc2\x9b"
                     "0m");
  std::fflush(stderr);
  ::dup2(saved, STDERR_FILENO);
  ::close(saved);
  EXPECT_EQ(
      read_file(path).value(),
      "Setting not available: Timing:\\x1b]2;title\\x07\nUnknown user setting: naïve\\u009b0m\n");
}

}  // namespace
}  // namespace quillon
