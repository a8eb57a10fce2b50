// quillon-check --explain: how each condition form of a description reads, in one normal form.
#include "check/explain.hpp"

#include <gtest/gtest.h>

#include "check_support.hpp"

namespace quillon::check {
namespace {

using testing::run_check;

// The reading of a one-event story whose event E has the given condition lines.
std::expected<std::string, std::string> explain(const quillon::test_support::TempDir& dir,
                                                std::optional<std::string_view> only = {}) {
  // The config is named by its full path, so every place in a reading starts with dir.path(). The
  // run_check calls further down pass a bare tale.qlx with the directory alongside and get
  // story/inn.mld back instead.
  const std::vector<std::string> args{dir.path() + "/tale.qlx"};
  CollectedDiagnostics diagnostics;
  auto input = launch_story(args, diagnostics);
  if (!input) return std::unexpected(input.error().message);
  // Has to come before start_story, which takes the input by move.
  const LaunchRecord launch = record_launch(*input, args);
  auto started = start_story(std::move(*input), diagnostics);
  if (!started) return std::unexpected(started.error().message);
  return explain_story(launch, *started, only);
}

TEST(Explain, EachConditionFormInOneNormalForm) {
  // The form expected is a flat "or" of "and" groups. An "and" over an "or" is multiplied out, so
  // (a: x | a: y) & b: z gives two groups that each repeat b: z. A part after ';' gets the name of
  // its line written out again, and brackets appear only around a group of several conditions.
  const struct {
    const char* lines;
    const char* reading;
  } cases[] = {
      {"door: closed > open", "door: closed > open"},
      {"light: on", "light: on"},
      {"a:", "a:"},
      {"a: > open", "a: > open"},
      {"a: open >", "a: open >"},
      {"((a: x))", "a: x"},
      {"mood: calm > angry; angry > calm", "mood: calm > angry or mood: angry > calm"},
      // What this line looks like is not what it means: the ';' parts are alternatives.
      {"place: tower; market > workshop", "place: tower or place: market > workshop"},
      {"(a: x | a: y) & b: z", "(a: x and b: z) or (a: y and b: z)"},
      {"a: x & b: y | a: z", "(a: x and b: y) or a: z"},
      {"a: x\nb: y > w", "a: x and b: y > w"},           // the lines of a paragraph hold together
      {"a: x > y\n\na: z > x", "a: x > y or a: z > x"},  // paragraphs are alternatives
      {"a: x > y | a: z\nc: w", "(a: x > y and c: w) or (a: z and c: w)"},
  };
  for (const auto& c : cases) {
    quillon::test_support::TempDir dir;
    dir.write("tale.qlx", "# Path\nmultilinear tale.mld\n");
    dir.write("tale.mld", std::string("# E\n") + c.lines + "\n");
    dir.write("tale.pk", "# E\nAnn: one\n");
    const auto explained = explain(dir);
    ASSERT_TRUE(explained) << c.lines << ": " << explained.error();
    EXPECT_EQ(*explained, dir.path() + "/tale.mld:1: E: " + c.reading + "\n") << c.lines;
  }
}

TEST(Explain, OneEventByNameAndTheProgram) {
  quillon::test_support::TempDir dir;
  dir.write("tale.qlx", "# Path\nmultilinear story\n");
  dir.mkdir("story");
  dir.write("story/inn.mld", "# Enter\ndoor: shut > open\n\n# Sit\n## Down\ndoor: open\n");
  dir.write("tale.pk", "# inn\n## Enter\nAnn: one\n");
  EXPECT_EQ(explain(dir, "inn#Sit#Down"),
            dir.path() + "/story/inn.mld:5: inn#Sit#Down: door: open\n");
  EXPECT_EQ(explain(dir, "inn#Sit#Dwon"),
            std::unexpected(std::string("No event is called inn#Sit#Dwon (did you mean "
                                        "'inn#Sit#Down'?)")));

  // The event is optional: a tale.qlx right after --explain is still taken as the config, and all
  // events are listed.
  const auto all = run_check({"--explain", "tale.qlx"}, dir.path());
  EXPECT_EQ(all.status, 0);
  EXPECT_EQ(all.out,
            "story/inn.mld:1: inn#Enter: door: shut > open\n"
            "story/inn.mld:5: inn#Sit#Down: door: open\n");
  const auto one = run_check({"--explain", "inn#Enter", "tale.qlx"}, dir.path());
  EXPECT_EQ(one.out, "story/inn.mld:1: inn#Enter: door: shut > open\n");
  // The name may also be joined with '='. Unlike Dwon above, Leave is close to no event, so no
  // suggestion follows.
  const auto missing = run_check({"--explain=Leave", "tale.qlx"}, dir.path());
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.err, "No event is called Leave\n");
}

}  // namespace
}  // namespace quillon::check
