// The start-up as a reader meets it: a story with a problem in every reader of the start-up,
// run through the built binary; the warnings must come in the order the start-up reads its keys.
#include <gtest/gtest.h>

#include "support/run_binary.hpp"
#include "support/temp_dir.hpp"

namespace quillon {
namespace {

using test_support::run_quillon;

TEST(StartupMessages, WarningsInStartupOrder) {
  test_support::TempDir dir;
  dir.write("tale.pk", "Ann: Hi\n- Timing:fast 1\n");
  // The last key is a malformed scene value: the start ends there, before any window.
  dir.write("tale.qlx", R"(# Path
story tale.pk
dialog-layout missing.layout
# Layer
Backdrop bg
# Aspect
mood:calm:Timing:letter 1
# Style
menu-text fff
overlay #000
# User
letter-speed 3..1
reading-speed 1 2
auto-speed 0.5 .. 3
# Character
## Ann
description A sailor from the north.
Ben:description Not Ann's.
# Wobble
amount 3
# Color
background zz
)");
  const auto result = run_quillon({"tale.qlx"}, dir.path());
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err,
            "Setting not available: Timing:fast\n"
            "Unknown aspect: mood\n"
            "Unknown style setting: menu-text (menu colors moved to Color:menu-*)\n"
            "Invalid style color for overlay: #000\n"
            "Invalid range for letter-speed: 3..1\n"
            "Unknown user setting: reading-speed\n"
            "Invalid range min for auto-speed: 0.5 \n"
            "Failed to open dialog layout missing.layout: No such file or directory\n"
            "Setting not available: Character:Ann:Ben:description\n"
            "Setting not available: Wobble:amount\n"
            "Color 'zz' does not exist\n");
}

// A story file cannot drive the reader's terminal through the messages that quote it.
TEST(StartupMessages, ControlCharactersOfTheStoryAreEscaped) {
  test_support::TempDir dir;
  dir.write("tale.pk", "Ann: Hi\n- Timing:\x1b]0;owned\x07\x1b[2J 1\n");
  dir.write("tale.qlx", "# Color\nbackground zz\n");
  const auto result = run_quillon({"tale.qlx"}, dir.path());
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err,
            "Setting not available: Timing:\\x1b]0;owned\\x07\\x1b[2J\n"
            "Color 'zz' does not exist\n");
}

TEST(StartupMessages, LoadingErrorEndsTheStart) {
  test_support::TempDir dir;
  dir.write("tale.qlx", "# Style\nmenu-text fff\n# Path\norder order.txt\n");
  const auto result = run_quillon({"tale.qlx"}, dir.path());
  EXPECT_EQ(result.status, 1);
  // The loader runs before the style keys are read, so its error is the only line.
  EXPECT_EQ(result.err, "Loading error: IO error: No such file or directory\n");
}

}  // namespace
}  // namespace quillon
