// The command line as a reader meets it: the built binary's standard error and exit status.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <regex>
#include <string>
#include <vector>

#include "support/run_binary.hpp"
#include "support/temp_dir.hpp"

namespace quillon {
namespace {

using test_support::run_quillon;

// What `quillon args...` writes on standard output, with its exit status.
std::pair<std::string, int> quillon_output(const std::vector<std::string>& args,
                                           const std::string& cwd) {
  // The directory and each argument are quoted for the shell, so a word reaches the binary as one
  // argument. Because of the `&&`, the binary does not run at all when the directory cannot be
  // entered.
  std::string command = "cd " + test_support::shell_quote(cwd) + " && " + QUILLON_BINARY;
  for (const auto& arg : args) command += " " + test_support::shell_quote(arg);
  std::string out;
  // The pipe carries standard output alone; the tests check standard error in a separate run
  // through run_quillon.
  FILE* pipe = ::popen((command + " 2>/dev/null").c_str(), "r");
  // -1 lies outside the 0 to 255 of a real exit status, so a run that never started cannot pass
  // for one that ended with an expected status.
  if (pipe == nullptr) return {out, -1};
  std::array<char, 4096> buffer{};
  std::size_t n;
  while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) out.append(buffer.data(), n);
  // Closed only once fread has returned 0: closing the pipe earlier could stop a program still
  // writing, and its status would then be wrong.
  const int status = ::pclose(pipe);
  return {out, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

TEST(CommandLine, NoArgumentsPrintsUsage) {
  const auto result = run_quillon({});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "Usage: quillon <config.qlx> [extra.qlx ...]\n");
}

TEST(CommandLine, ConfigurationFailures) {
  test_support::TempDir dir;
  dir.write("good.qlx", "# Title\ntitle T\n");
  // Goes from one `#` straight to three, with no `##` between them.
  dir.write("sub.qlx", "# A\n### C\n");
  dir.write("dup.qlx", "# Path\nstory a\nstory b\n");
  // E9 is é in Latin-1, but in UTF-8 it opens a three-byte sequence, which the newline after it
  // breaks off.
  dir.write("latin1.qlx", "# Title\ntitle caf\xE9\n");
  dir.write("paths.qlx", "# Path\nnet n.bin\n");
  struct Case {
    std::vector<std::string> args;
    std::string err;
  };
  // Messages repeat the path as typed, so `./dup.qlx` keeps its `./`. Where good.qlx comes first,
  // the failure has to come from the second file.
  const Case cases[] = {
      {{"missing.qlx"}, "Opening file missing.qlx failed\n"},
      {{"good.qlx", "missing-extra.qlx"}, "Opening file missing-extra.qlx failed\n"},
      {{"sub.qlx"}, "File sub.qlx has a subheader without a header\n"},
      {{"./dup.qlx"}, "Path ./dup.qlx has a duplicate of key Path:story\n"},
      {{"latin1.qlx"}, "Input error while reading latin1.qlx\n"},
      {{"good.qlx", "sub.qlx"}, "File sub.qlx has a subheader without a header\n"},
      {{"paths.qlx"}, "Invalid set of paths defined.\n"},
  };
  for (const auto& c : cases) {
    const auto result = run_quillon(c.args, dir.path());
    EXPECT_EQ(result.status, 1) << c.args[0];
    EXPECT_EQ(result.err, c.err) << c.args[0];
  }
}

// --help and --version answer on standard output before any configuration file is read; any
// other dash word is refused. Options come before the files: after "--", or after the first
// file, every word is a file.
TEST(CommandLine, Options) {
  test_support::TempDir dir;
  dir.write("good.qlx", "# Title\ntitle T\n");
  // missing.qlx does not exist, so an empty standard error shows that the help was answered
  // without opening it. With --help ahead of --version, the help is expected.
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"--help"}, {"--watch", "-h", "missing.qlx"}, {"--help", "--version"}}) {
    EXPECT_EQ(run_quillon(args, dir.path()).err, "");
    const auto [out, status] = quillon_output(args, dir.path());
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(out.starts_with("Usage: quillon <config.qlx> [extra.qlx ...]\n")) << out;
    EXPECT_NE(out.find("--version"), std::string::npos);
    EXPECT_NE(out.find("quillon(6)"), std::string::npos);
  }
  EXPECT_EQ(run_quillon({"--version", "missing.qlx"}, dir.path()).err, "");
  const auto [version, status] = quillon_output({"--version", "missing.qlx"}, dir.path());
  EXPECT_EQ(status, 0);
  // regex_match has to match the whole output: "quillon 1.20.3" and its newline pass, while
  // "quillon 1.2" or a second line fails.
  EXPECT_TRUE(std::regex_match(version, std::regex("quillon [0-9]+\\.[0-9]+\\.[0-9]+\n")))
      << version;

  struct Case {
    std::vector<std::string> args;
    std::string err;
  };
  // A lone `--` leaves no file and gives the plain usage. In `--watch -- --watch` the first is the
  // option and the second a file. `--start-at Start missing.qlx` takes Start as its value, so the
  // file that fails to open is missing.qlx. tale.qlx is never written here, so the unknown option
  // must be reported before any file is opened.
  const Case cases[] = {
      {{"--", "--help"}, "Opening file --help failed\n"},
      {{"--"}, "Usage: quillon <config.qlx> [extra.qlx ...]\n"},
      {{"--fullscreen", "tale.qlx"},
       "Unknown option: --fullscreen\nUsage: quillon <config.qlx> [extra.qlx ...]\n"},
      {{"-v", "tale.qlx"}, "Unknown option: -v\nUsage: quillon <config.qlx> [extra.qlx ...]\n"},
      {{"good.qlx", "-h"}, "Opening file -h failed\n"},
      {{"good.qlx", "--watch"}, "Opening file --watch failed\n"},
      {{"--watch", "--", "--watch"}, "Opening file --watch failed\n"},
      {{"--start-at"},
       "Option --start-at needs a dialog name\nUsage: quillon <config.qlx> [extra.qlx ...]\n"},
      {{"--start-at=", "good.qlx"},
       "Option --start-at needs a dialog name\nUsage: quillon <config.qlx> [extra.qlx ...]\n"},
      {{"--start-at", "Start", "missing.qlx"}, "Opening file missing.qlx failed\n"},
  };
  for (const auto& c : cases) {
    const auto result = run_quillon(c.args, dir.path());
    EXPECT_EQ(result.status, 1) << c.args[0];
    EXPECT_EQ(result.err, c.err) << c.args[0];
  }
}

// A dialog --start-at cannot reach ends the program before any window, after the story's own
// messages; one it can reach starts the story (here without a display, so the window fails).
TEST(CommandLine, StartAtADialogThatCannotBeReached) {
  test_support::TempDir dir;
  dir.write("tale.qlx", "# Path\nmultilinear tale.mld\n");
  // Never has `off` before its `>`, and no line here has `off` after one.
  dir.write("tale.mld", "# Start\nstep: > on\n\n# Never\nstep: off > on\n");
  // The Colour line makes the story report a message of its own, which lets the test check that it
  // comes before the refusal.
  dir.write("tale.pk", "# Start\nAnn: Hi.\n- Colour:background 000\nBye.\n\n# Never\nAnn: No.\n");
  // One dialog that exists but is out of reach, one that does not exist, and one where --start-at
  // takes the first tale.qlx as the dialog name, leaving the second as the file.
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{"--start-at", "Never", "tale.qlx"},
                                             {"--start-at=Nowhere", "tale.qlx"},
                                             {"--start-at", "tale.qlx", "tale.qlx"}}) {
    const auto result = run_quillon(args, dir.path());
    EXPECT_EQ(result.status, 1) << args[0];
    // The name is either the next word or what follows the equals sign: `--start-at=Nowhere` loses
    // its first 11 characters and leaves Nowhere.
    const std::string name =
        args[0] == "--start-at" ? args[1] : args[0].substr(std::string("--start-at=").size());
    EXPECT_EQ(result.err,
              "Setting not available: Colour:background\nDialog " + name + " cannot be reached\n");
  }
  // The status is 1 here too, so only the message tells a reachable dialog from a refused one.
  const auto reached = run_quillon({"--start-at", "Start", "tale.qlx"}, dir.path());
  EXPECT_EQ(reached.status, 1);
  EXPECT_TRUE(
      reached.err.starts_with("Setting not available: Colour:background\nCannot open a "
                              "window"))
      << reached.err;
}

}  // namespace
}  // namespace quillon
