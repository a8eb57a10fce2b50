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
  diagnostics.report("Unknown user setting: {}", "naïve");
  std::fflush(stderr);
  ::dup2(saved, STDERR_FILENO);
  ::close(saved);
  EXPECT_EQ(read_file(path).value(),
            "Setting not available: Timing:\\x1b]2;title\\x07\nUnknown user setting: naïve\n");
}

}  // namespace
}  // namespace quillon
