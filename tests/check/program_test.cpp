// quillon-check run as an author runs it: exit status, the report on standard output, the
// loading messages on standard error exactly as quillon prints them.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "check_support.hpp"
#include "start/version.hpp"

namespace quillon::check {
namespace {

using testing::Json;
using testing::JsonReader;
using testing::net_bytes;
using testing::run_check;

// A final newline adds no empty entry, so back() is the last printed line. Empty text gives an
// empty vector, which callers must rule out before calling back().
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// A Petri story with one dialog no transition can reach and one transition without a dialog.
void write_flawed_story(const quillon::test_support::TempDir& dir) {
  dir.write("tale.qlx", "# Path\nnet tale.net\nnames tale.names\n");
  // 0 start (p0 -> p1), 1 end (p1 -> -), 2 never (p2 -> -), 3 silent (p1 -> p1).
  dir.write("tale.net", net_bytes({1, 0, 0}, {{{1}, {0}}, {{}, {1}}, {{}, {2}}, {{1}, {1}}}));
  // Line n + 1 names transition n, so a finding about transition 3 points at tale.names:4. The
  // quote and backslash in that name make the JSON form escape them.
  dir.write("tale.names", "start\nend\nnever\nsi\"lent\\\n");
  dir.write("tale.pk", "# start\nA: \"a\" \\ b\n\n# end\nA: b\n\n# never\nA: c\n");
}

TEST(CheckProgram, CleanStoryExitsZero) {
  quillon::test_support::TempDir dir;
  dir.write("tale.qlx", "# Path\nnet tale.net\nnames tale.names\n");
  // The first list is the tokens each place starts with; each transition then gives its output
  // places before its input places. Here {{1}, {0}} moves the token from p0 to p1 and {{}, {1}}
  // consumes it, so the markings are (1,0), (0,1) and (0,0): the 3 states of the summary.
  dir.write("tale.net", net_bytes({1, 0}, {{{1}, {0}}, {{}, {1}}}));
  dir.write("tale.names", "start\nend\n");
  dir.write("tale.pk", "# start\nA: a\n\n# end\nA: b\n");
  const auto run = run_check({"tale.qlx"}, dir.path());
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  // The ending is only a note, so it counts as no problem and the status stays 0.
  EXPECT_EQ(run.out,
            "tale.pk:4: note: the story can end after 2 dialogs, with 'end' (shortest way: start > "
            "end)\n"
            "Petri net story: 3 states explored; 0 problems found\n");
}

TEST(CheckProgram, FindingsExitOneAndJsonHoldsTheSame) {
  quillon::test_support::TempDir dir;
  write_flawed_story(dir);
  const auto text = run_check({"tale.qlx"}, dir.path());
  EXPECT_EQ(text.status, 1);
  const auto json = run_check({"--format", "json", "tale.qlx"}, dir.path());
  EXPECT_EQ(json.status, 1);

  std::vector<std::string> lines = lines_of(text.out);
  ASSERT_FALSE(lines.empty());
  // The two errors count and the note does not. The silent transition puts back the token it
  // takes, so it adds no state to the three that start and end produce.
  EXPECT_EQ(lines.back(), "Petri net story: 3 states explored; 2 problems found");
  // The summary has no entry among the JSON findings, so it is removed to let lines[i] and
  // findings[i] pair up below.
  lines.pop_back();
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "tale.pk:7: error: dialog 'never' (transition 2) is never reached: its "
                       "event is never callable from the start",
                       "tale.names:4: error: transition 3 becomes callable but it has no dialog "
                       "(no dialog is called 'si\"lent\\'), so the player skips it (shortest way: "
                       "start)",
                       "tale.pk:4: note: the story can end after 2 dialogs, with 'end' (shortest "
                       "way: start > end)",
                   }));

  const auto document = JsonReader(json.out).document();
  ASSERT_TRUE(document) << json.out;
  ASSERT_EQ(document->type, Json::Type::object);
  // Asserted, not expected, because the next line dereferences the member.
  ASSERT_TRUE(document->member("problems"));
  EXPECT_EQ(document->member("problems")->number, 2);
  EXPECT_TRUE(document->member("complete")->boolean);
  const Json* findings = document->member("findings");
  ASSERT_TRUE(findings);
  // The loop below indexes the findings by line number, so a difference in length must stop the
  // test here.
  ASSERT_EQ(findings->items.size(), lines.size());
  const char* kinds[] = {"unreachable-dialog", "event-without-dialog", "ending"};
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const Json& finding = findings->items[i];
    EXPECT_EQ(finding.member("kind")->string, kinds[i]);
    // The cast to int makes the line print as 7, where std::to_string of a floating-point value
    // would give 7.000000.
    const std::string place =
        finding.member("file")->string + ":" + std::to_string(int(finding.member("line")->number));
    // Only the beginning is compared, since a text line can go on after the message with the
    // shortest way, which the JSON keeps in a member of its own.
    EXPECT_TRUE(lines[i].starts_with(place + ": " + finding.member("severity")->string + ": " +
                                     finding.member("message")->string))
        << lines[i];
  }
  // One step, the same as "(shortest way: start)" in the text: the silent transition becomes
  // callable once start has been played.
  EXPECT_EQ(findings->items[1].member("path")->items.size(), 1u);
}

// A loop the reader can never leave is a warning: reported in both forms, counted apart from
// the problems, and the check passes.
TEST(CheckProgram, EndlessLoopIsAWarning) {
  quillon::test_support::TempDir dir;
  dir.write("tale.qlx", "# Path\nnet tale.net\nnames tale.names\n");
  // day moves the token from p0 to p1 and night moves it back, so there are just two markings and
  // in each a single transition can be played.
  dir.write("tale.net", net_bytes({1, 0}, {{{1}, {0}}, {{0}, {1}}}));
  dir.write("tale.names", "day\nnight\n");
  dir.write("tale.pk", "# day\nA: a\n\n# night\nA: b\n");
  const auto text = run_check({"tale.qlx"}, dir.path());
  // A warning alone does not fail the check; the summary line mentions it after a problem count of
  // 0.
  EXPECT_EQ(text.status, 0);
  EXPECT_EQ(lines_of(text.out),
            (std::vector<std::string>{
                "tale.pk:1: warning: dialogs 'day' > 'night' repeat for ever: each is the only way "
                "on from the one before, so the reader can never leave the loop and the story "
                "never ends (at the start)",
                "note: no reachable state ends the story: it can always go on",
                "Petri net story: 2 states explored; 0 problems found, 1 warning",
            }));

  const auto json = run_check({"--format=json", "tale.qlx"}, dir.path());
  EXPECT_EQ(json.status, 0);
  const auto document = JsonReader(json.out).document();
  ASSERT_TRUE(document) << json.out;
  EXPECT_EQ(document->member("problems")->number, 0);
  EXPECT_EQ(document->member("warnings")->number, 1);
  const Json& loop = document->member("findings")->items.at(0);
  EXPECT_EQ(loop.member("severity")->string, "warning");
  EXPECT_EQ(loop.member("kind")->string, "endless-loop");
  EXPECT_EQ(loop.member("line")->number, 1);
  // The loop begins at the start, so no dialogs lead up to it. The text form says "(at the start)"
  // for the same case.
  EXPECT_TRUE(loop.member("path")->items.empty());
}

// Story text in the report and in the loading messages cannot drive the terminal: a names-file
// line that would retitle the window, clear it and ring the bell, and a setting name with C1
// controls, come out escaped on both streams, and the JSON form holds them as escapes too.
TEST(CheckProgram, StoryTextCannotDriveTheTerminal) {
  quillon::test_support::TempDir dir;
  dir.write("tale.qlx", "# Path\nnet tale.net\nnames tale.names\n");
  dir.write("tale.net", net_bytes({1, 0}, {{{1}, {0}}, {{}, {1}}}));
  // The literal is split after \x9b because a hex escape takes in every hex digit that follows,
  // and the 2 of "2J" would become part of it.
  dir.write("tale.names",
            "start\n\x1b]0;owned\a\x1b[2J\xc2\x9b"
            "2J\xc2\x9d\n");
  dir.write("tale.pk", "# start\nA: a\n- Timing:\xc2\x90x 1\n");
  const std::string escaped_name = R"(\x1b]0;owned\x07\x1b[2J\u009b2J\u009d)";
  const auto text = run_check({"tale.qlx"}, dir.path());
  const auto json = run_check({"--format=json", "tale.qlx"}, dir.path());
  // Both streams are searched in both formats, because the setting name also reaches the loading
  // messages on standard error.
  for (const std::string* out : {&text.out, &text.err, &json.out, &json.err}) {
    for (const std::string_view raw : {"\x1b", "\x07", "\xc2\x9b", "\xc2\x9d", "\xc2\x90"}) {
      EXPECT_EQ(out->find(raw), std::string::npos) << *out;
    }
  }
  // The same complaint appears twice in a text run: here as a loading message, and as an error in
  // the report.
  EXPECT_EQ(text.err, "Setting not available: Timing:\\u0090x\n");
  EXPECT_NE(text.out.find("error: Setting not available: Timing:\\u0090x"), std::string::npos)
      << text.out;
  EXPECT_NE(text.out.find("(no dialog is called '" + escaped_name + "')"), std::string::npos)
      << text.out;

  // Escaping must lose nothing: once the JSON is decoded, the message holds the original control
  // bytes again.
  const auto document = JsonReader(json.out).document();
  ASSERT_TRUE(document) << json.out;
  bool found = false;
  for (const Json& finding : document->member("findings")->items) {
    found = found || finding.member("message")->string.find(
                         "\x1b]0;owned\a\x1b[2J\xc2\x9b"
                         "2J\xc2\x9d") != std::string::npos;
  }
  EXPECT_TRUE(found) << json.out;
}

TEST(CheckProgram, StateBoundIsReported) {
  quillon::test_support::TempDir dir;
  dir.write("tale.qlx", "# Path\nnet tale.net\nnames tale.names\n");
  // The transition has an output and no input, so it can always be played and each time adds a
  // token to p0. The markings 0, 1, 2 and so on never repeat, and only the bound ends the search.
  dir.write("tale.net", net_bytes({0}, {{{0}, {}}}));
  dir.write("tale.names", "again\n");
  dir.write("tale.pk", "# again\nA: once more\n");
  // The option is taken before or after the file name, with its value as the next argument or
  // joined by '='.
  for (const auto& args : {std::vector<std::string>{"--max-states", "5", "tale.qlx"},
                           std::vector<std::string>{"tale.qlx", "--max-states=5"}}) {
    const auto run = run_check(args, dir.path());
    // A search cut short counts as an error, since the states left unexplored could hold further
    // findings.
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.out.find("error: the search stopped at 5 states"), std::string::npos);
    EXPECT_NE(run.out.find("5 states explored (search cut short)"), std::string::npos);
  }
}

// The start-up is quillon's own: the same lines and the same status when a story cannot start.
TEST(CheckProgram, LoadFailuresMatchThePlayer) {
  quillon::test_support::TempDir dir;
  // Neither missing.net nor tale.names exists here, and the report is expected to name the net.
  // paths.qlx gives a net but no names, so there the config itself is the place.
  dir.write("bad.qlx", "# Path\nnet missing.net\nnames tale.names\n");
  dir.write("paths.qlx", "# Path\nnet tale.net\n");
  dir.write("tale.qlx", "");
  // The report names the file that failed and ends with what kind of story it would have been.
  const struct {
    std::vector<std::string> args;
    std::string place;
    std::string summary;
  } cases[] = {
      {{"absent.qlx"}, "absent.qlx", "the story does not load"},
      {{"bad.qlx"}, "missing.net", "Petri net story: does not load"},
      {{"paths.qlx"}, "paths.qlx", "the story does not load"},
      {{"tale.qlx", "absent.qlx"}, "absent.qlx", "the story does not load"},
  };
  for (const auto& c : cases) {
    const auto check = run_check(c.args, dir.path());
    // The player runs with the same arguments in the same directory, so its own output is the
    // expected text and no message wording is repeated here.
    const auto player = quillon::test_support::run_quillon(c.args, dir.path());
    EXPECT_EQ(check.status, 1) << c.args[0];
    EXPECT_EQ(player.status, 1) << c.args[0];
    EXPECT_EQ(check.err, player.err) << c.args[0];
    ASSERT_TRUE(check.err.ends_with('\n'));
    // The message without its newline. The comparisons below put it into a single report line and
    // a single finding, so a failed load must print exactly one line.
    const std::string message = check.err.substr(0, check.err.size() - 1);
    EXPECT_EQ(check.out,
              c.place + ": error: " + message + "\n" + c.summary + "; 1 problem found\n");

    // The cases are const, so the option goes into a copy.
    auto json_args = c.args;
    json_args.insert(json_args.begin(), "--format=json");
    const auto json = run_check(json_args, dir.path());
    EXPECT_EQ(json.status, 1);
    const auto document = JsonReader(json.out).document();
    ASSERT_TRUE(document) << json.out;
    // A failed load still yields a whole JSON document, with loaded set to false and the failure
    // as its first finding.
    EXPECT_FALSE(document->member("loaded")->boolean);
    EXPECT_EQ(document->member("problems")->number, 1);
    const Json& finding = document->member("findings")->items.at(0);
    EXPECT_EQ(finding.member("kind")->string, "load-error");
    EXPECT_EQ(finding.member("file")->string, c.place);
    EXPECT_EQ(finding.member("message")->string, message);
  }
}

TEST(CheckProgram, UsageAndBadOptions) {
  quillon::test_support::TempDir dir;
  const std::string usage =
      "Usage: quillon-check [--max-states N] [--format text|json] [--explain [EVENT]] "
      "[--graph FILE.svg] <config.qlx> [extra.qlx ...]\n";
  // No tale.qlx is ever written, so these rows also show that options are judged before any file
  // is opened; otherwise an opening failure would appear in place of the usage. With no arguments
  // at all, the usage stands alone without a complaint.
  const struct {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{}, usage},
      {{"--format", "xml", "tale.qlx"}, "Unknown format: xml\n" + usage},
      {{"--max-states", "0", "tale.qlx"}, "Invalid state bound: 0\n" + usage},
      {{"--max-states", "many", "tale.qlx"}, "Invalid state bound: many\n" + usage},
      {{"--fast", "tale.qlx"}, "Unknown option: --fast\n" + usage},
      {{"-x", "tale.qlx"}, "Unknown option: -x\n" + usage},
      {{"tale.qlx", "--format"}, "Option --format needs a value\n" + usage},
  };
  for (const auto& c : cases) {
    const auto run = run_check(c.args, dir.path());
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, c.err);
  }
}

// --help and --version answer before any file is read, on standard output; after "--" they are
// file names like any other.
TEST(CheckProgram, HelpAndVersion) {
  quillon::test_support::TempDir dir;
  // missing.qlx does not exist, so a status of 0 shows that it was not opened, whichever side of
  // the option it stands on. In the last row --help comes before --version and is the one
  // answered.
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"--help"}, {"-h", "missing.qlx"}, {"missing.qlx", "--help", "--version"}}) {
    const auto run = run_check(args, dir.path());
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_TRUE(run.out.starts_with("Usage: quillon-check [--max-states N]")) << run.out;
    EXPECT_NE(run.out.find("--format text|json"), std::string::npos);
  }
  // --version is also found after an option that takes a value, and the search bound has no effect
  // on the answer.
  const auto version = run_check({"--max-states", "5", "--version", "missing.qlx"}, dir.path());
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, fmt::format("quillon-check {}\n", quillon::kVersion));
  EXPECT_EQ(version.err, "");

  // Past "--" the word is opened as a config, and the failure to open it proves that it was not
  // read as an option.
  const auto file = run_check({"--", "--help"}, dir.path());
  EXPECT_EQ(file.status, 1);
  EXPECT_EQ(file.err, "Opening file --help failed\n");
}

}  // namespace
}  // namespace quillon::check
