// The mistakes an author new to quillon makes, each in a small story of its own: the checker
// must name each at its file and line (counted from 1), and quillon's own message for it stays
// as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "check_support.hpp"

namespace quillon::check {
namespace {

using testing::check_files;
using testing::Json;
using testing::JsonReader;
using testing::net_bytes;
using testing::run_check;

constexpr const char* kPlain = "# Title\ntitle T\n";
constexpr const char* kPetri = "# Path\nnet tale.net\nnames tale.names\n";
constexpr const char* kMultilinear = "# Path\nmultilinear tale.mld\naspects tale.aspects\n";

// The kind and the message together pick out the finding; the severity, file, line and suggestion
// are then compared with it one by one.
struct Mistake {
  const char* what;
  std::map<std::string, std::string> files;  // tale.qlx and the rest, by name
  FindingKind kind;
  // Not implied by the kind: the load_warning rows expect Severity::error, and so an exit status
  // of 1.
  Severity severity;
  std::string file;  // relative to the story's directory
  // 0 where the finding has no line to point at, as for tale.names, which does not exist in its
  // row.
  std::size_t line;
  std::string message;     // the finding's message, exactly
  std::string suggestion;  // the nearest known name, if the checker offers one
  std::string quillon;     // quillon's own line on standard error for it; empty: it prints none
};

// GoogleTest finds this by the argument's type and shows a failing row by its label instead of
// dumping the struct's bytes.
void PrintTo(const Mistake& mistake, std::ostream* out) {
  *out << mistake.what;
}

// Returns its argument. The parameter type tells the compiler that the nested braces are pairs of
// file name and content.
std::map<std::string, std::string> with(std::map<std::string, std::string> files) {
  return files;
}

const std::vector<Mistake>& mistakes() {
  static const std::vector<Mistake> kMistakes = {
      {"a parameter line indented with a tab",
       with({{"tale.qlx", kPlain},
             {"tale.pk", "# clock\nAnn: It ticks.\n\t- Timing:letter 0.01\nAnd ticks.\n"}}),
       FindingKind::tab_indentation, Severity::error, "tale.pk", 3,
       "this line is indented with a tab, so it is dialog text, not a parameter line: indent "
       "parameter lines with spaces, two for each level",
       "", ""},
      {"a misspelt speaker",
       with({{"tale.qlx", "# Character\n## Owen\nname Owen Marsh\n"},
             {"tale.pk", "# dock\nOwen: Morning.\n\nOswn: Still morning.\n"}}),
       FindingKind::unknown_speaker, Severity::warning, "tale.pk", 4,
       "speaker 'Oswn' is not a character of the configuration", "Owen", ""},
      {"a text line whose colon starts a block",
       with({{"tale.qlx", kPlain}, {"tale.pk", "# late\nAnn: She came late.\nIt was 10:30.\n"}}),
       FindingKind::colon_starts_block, Severity::warning, "tale.pk", 3,
       "this line has no indentation and holds a colon, so it starts a new block spoken by 'It "
       "was 10': indent it with a space to keep it as text",
       "", ""},
      {"a bad colour in a dialog",
       with({{"tale.qlx", kPlain}, {"tale.pk", "# a\nAnn: one\n- Color:background zz\ntwo\n"}}),
       FindingKind::load_error, Severity::error, "tale.pk", 3, "Color 'zz' does not exist", "",
       "Color 'zz' does not exist"},
      {"a decimal comma in the configuration",
       with({{"tale.qlx", "# Title\ntitle T\n\n# Timing\nletter 0,7\n"},
             {"tale.pk", "# a\nAnn: one\n"}}),
       FindingKind::load_error, Severity::error, "tale.qlx", 5,
       "Parsing timing parameter failed: 0,7", "", "Parsing timing parameter failed: 0,7"},
      {"a skipped header level",
       with({{"tale.qlx", kPlain}, {"tale.pk", "# a\nAnn: one\n\n### c\nAnn: two\n"}}),
       FindingKind::load_error, Severity::error, "tale.pk", 4,
       "Loading error: Subheader found without a matching header", "",
       "Loading error: Subheader found without a matching header"},
      {"Latin-1 text in a dialog",
       with({{"tale.qlx", kPlain}, {"tale.pk", "# a\nAnn: one\nAnn: caf\xe9\n"}}),
       FindingKind::load_error, Severity::error, "tale.pk", 3,
       "Loading error: Error while reading story file tale.pk: the text is not valid UTF-8", "",
       "Loading error: Error while reading story file tale.pk: the text is not valid UTF-8"},
      {"a misspelt parameter",
       with({{"tale.qlx", kPlain}, {"tale.pk", "# a\nAnn: one\n- Timming:letter 0.1\ntwo\n"}}),
       FindingKind::load_warning, Severity::error, "tale.pk", 3,
       "Setting not available: Timming:letter", "Timing:letter",
       "Setting not available: Timming:letter"},
      {"a misspelt setting in the configuration",
       with({{"tale.qlx", "# Title\ntitle T\n# Layout\n## Main\nhieght 3\n"},
             {"tale.pk", "# a\nAnn: one\n"}}),
       FindingKind::load_warning, Severity::error, "tale.qlx", 5,
       "Setting not available: Layout:Main:hieght", "Layout:Main:height",
       "Setting not available: Layout:Main:hieght"},
      {"a misspelt layout property",
       with({{"tale.qlx", "# Path\ndialog-layout layout.txt\n"},
             {"layout.txt", "# box\n## text\ntext content\nfil box-fill\n"},
             {"tale.pk", "# a\nAnn: one\n"}}),
       FindingKind::load_warning, Severity::error, "layout.txt", 4, "Unknown layout property: fil",
       "fill", "Unknown layout property: fil"},
      {"a key written twice in the configuration",
       with({{"tale.qlx", "# Title\ntitle T\nsize 1\ntitle U\n"}}), FindingKind::load_error,
       Severity::error, "tale.qlx", 4, "Path tale.qlx has a duplicate of key Title:title", "",
       "Path tale.qlx has a duplicate of key Title:title"},
      {"a condition with a trailing operator",
       with({{"tale.qlx", kMultilinear},
             {"tale.aspects", "door: shut\n"},
             {"tale.mld", "# Open\ndoor: shut > open &\n"},
             {"tale.pk", "# Open\nAnn: one\n"}}),
       FindingKind::load_error, Severity::error, "tale.mld", 2,
       "Loading error: Multilinear parsing error: Error parsing \"tale.mld\": Parsing error: Line "
       "1: Parsing expression failed: Trailing operator without a following condition",
       "",
       "Loading error: Multilinear parsing error: Error parsing \"tale.mld\": Parsing error: Line "
       "1: Parsing expression failed: Trailing operator without a following condition"},
      {"a misspelt aspect in an Aspect: setting",
       with({{"tale.qlx",
              std::string(kMultilinear) + "# Aspect\n## dor\n### open\nTiming:letter 1\n"},
             {"tale.aspects", "door: shut\n"},
             {"tale.mld", "# Open\ndoor: shut > open\n"},
             {"tale.pk", "# Open\nAnn: one\n"}}),
       FindingKind::load_warning, Severity::error, "tale.qlx", 7, "Unknown aspect: dor", "door",
       "Unknown aspect: dor"},
      {"a misspelt aspect value in an Aspect: setting",
       with({{"tale.qlx",
              std::string(kMultilinear) + "# Aspect\n## door\n### opne\nTiming:letter 1\n"},
             {"tale.aspects", "door: shut\n"},
             {"tale.mld", "# Open\ndoor: shut > open\n"},
             {"tale.pk", "# Open\nAnn: one\n"}}),
       FindingKind::load_warning, Severity::error, "tale.qlx", 7, "Unknown aspect value: door:opne",
       "door:open", "Unknown aspect value: door:opne"},
      {"an object showing a misspelt image group",
       with({{"tale.qlx",
              "# Image\n## scene\nview pier.png\n# Object\n## Background\nimage scnee\n"},
             {"pier.png", testing::png_header(4, 4)},
             {"tale.pk", "# a\nAnn: one\n"}}),
       FindingKind::load_warning, Severity::error, "tale.qlx", 6, "Undefined image object scnee",
       "scene", "Undefined image object scnee"},
      {"a names file that cannot be read",
       with({{"tale.qlx", kPetri},
             {"tale.net", net_bytes({1}, {{{}, {0}}})},
             {"tale.pk", "# a\nAnn: one\n"}}),
       FindingKind::load_error, Severity::error, "tale.names", 0,
       "Loading error: IO error: No such file or directory", "",
       "Loading error: IO error: No such file or directory"},
  };
  return kMistakes;
}

class AuthorMistakes : public ::testing::TestWithParam<Mistake> {};

TEST_P(AuthorMistakes, TheCheckerNamesThePlace) {
  const Mistake& m = GetParam();
  quillon::test_support::TempDir dir;
  for (const auto& [name, bytes] : m.files) dir.write(name, bytes);
  const auto run = check_files({"tale.qlx"}, 1000000, dir.path());
  // A story that does not load has no report, and its findings are in the failure instead. Taking
  // whichever is there lets the checks below serve mistakes that stop the loading and those that
  // do not.
  const Report& report = run.report ? *run.report : *run.failure;

  const Finding* found = nullptr;
  for (const Finding& finding : report.findings) {
    // The place is not part of the match, so a finding with the wrong file or line is still found
    // here and then fails on that field below. Of several matches the last is kept.
    if (finding.kind == m.kind && finding.message == m.message) found = &finding;
  }
  // This has to stop the test, since the lines below dereference the pointer. It points into the
  // result held in run, which must outlive it.
  ASSERT_NE(found, nullptr) << format_text(report);
  EXPECT_EQ(found->severity, m.severity);
  EXPECT_EQ(found->file, m.file);
  EXPECT_EQ(found->line, m.line);
  EXPECT_EQ(found->suggestion, m.suggestion);

  // quillon prints its own line, unchanged, and only the checker shows the place.
  const auto player = quillon::test_support::run_quillon({"tale.qlx"}, dir.path());
  if (m.quillon.empty()) {
    EXPECT_EQ(player.err.find(m.file + ":"), std::string::npos) << player.err;
  } else {
    // The message has to be the first thing printed and fill its line, so a place put before it,
    // such as "tale.pk:3: ", would fail. Further lines may follow.
    EXPECT_TRUE(player.err.starts_with(m.quillon + "\n")) << player.err;
  }

  // The JSON form is one document, whether the story loads or not, with the same place.
  const auto json = run_check({"--format", "json", "tale.qlx"}, dir.path());
  // Warnings alone leave the status at 0: a report with the misspelt speaker and no error ends
  // with 0, one with the misspelt parameter ends with 1.
  EXPECT_EQ(json.status, report.error_count() == 0 ? 0 : 1);
  const auto document = JsonReader(json.out).document();
  ASSERT_TRUE(document) << json.out;
  // Separate from the status: a story can load and still have errors, as the plain story with
  // "box-fill" does in the test below.
  EXPECT_EQ(document->member("loaded")->boolean, run.report.has_value());
  bool listed = false;
  for (const Json& finding : document->member("findings")->items) {
    // Other findings may be listed beside the expected one, so they are passed over and not
    // counted as failures.
    if (finding.member("message")->string != m.message) continue;
    listed = true;
    EXPECT_EQ(finding.member("kind")->string, finding_kind_name(m.kind));
    EXPECT_EQ(finding.member("file")->string, m.file);
    // Where the row has no line, the member is not looked up at all and the file alone gives the
    // place. An empty suggestion is treated the same way below.
    if (m.line != 0) {
      EXPECT_EQ(finding.member("line")->number, m.line);
    }
    if (!m.suggestion.empty()) {
      EXPECT_EQ(finding.member("suggestion")->string, m.suggestion);
    }
  }
  // Without this a document that lacks the finding would pass, as the loop would have compared
  // nothing.
  EXPECT_TRUE(listed) << json.out;
}

INSTANTIATE_TEST_SUITE_P(Table, AuthorMistakes, ::testing::ValuesIn(mistakes()),
                         [](const ::testing::TestParamInfo<Mistake>& info) {
                           // GoogleTest takes only letters, digits and underscores here, so other
                           // characters become "_": "Latin-1 text in a dialog" gives
                           // Latin_1_text_in_a_dialog. Names must also be unique, so two labels
                           // may not differ in spaces or punctuation alone.
                           std::string name;
                           for (const char c : std::string_view(info.param.what)) {
                             // isalnum is undefined for negative values other than EOF, and a
                             // plain char can be negative, hence the cast.
                             name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                           }
                           return name;
                         });

// A byte-order mark at the start of any text file of a story changes nothing: every kind of
// story, with a mark in each of its files, gives the report it gives without them, and that
// report shows every dialog played.
TEST(ByteOrderMarks, AreSkippedInEveryKindOfFile) {
  const std::string bom = "\xEF\xBB\xBF";
  // The element's parameter is left undefined, so the report shows the element was read.
  const std::string layout = "## text\ntext content\nfill box-fill\n";
  const struct {
    const char* kind;
    std::map<std::string, std::string> files;  // the text files get a mark
    // Kept apart from the text files because a mark before these bytes would be read as data and
    // shift the rest.
    std::map<std::string, std::string> binary;
    // Guards against two reports that agree only because neither run read the story. In the
    // ordered story b.pk comes first in order.txt, right after the mark, so the way "b.pk#y >
    // a.pk#x" shows that its name was read without it.
    std::string ending;  // the report's ending line, without the mark or with it
  } stories[] = {
      {"plain",
       {{"tale.qlx", "# Path\ndialog-layout layout.txt\n"},
        {"layout.txt", layout},
        {"tale.pk", "# one\nAnn: a\n\n# two\nAnn: b\n"}},
       {},
       "layout.txt:3: error: layout parameter 'box-fill' (fill) is never given a value"},
      {"ordered",
       {{"tale.qlx", "# Path\norder order.txt\nstory scenes\n"},
        {"order.txt", "b.pk\na.pk\n"},
        {"scenes/a.pk", "# x\nAnn: a\n"},
        {"scenes/b.pk", "# y\nAnn: b\n"}},
       {},
       "note: the story can end after 2 dialogs, with 'a.pk#x' (shortest way: b.pk#y > a.pk#x)"},
      {"Petri net",
       {{"tale.qlx", kPetri},
        {"tale.names", "start\nend\n"},
        {"tale.pk", "# start\nA: a\n\n# end\nA: b\n"}},
       {{"tale.net", net_bytes({1, 0}, {{{1}, {0}}, {{}, {1}}})}},
       "note: the story can end after 2 dialogs, with 'end' (shortest way: start > end)"},
      {"multilinear",
       {{"tale.qlx", kMultilinear},
        {"tale.aspects", "door: shut\n"},
        {"tale.mld", "# Open\ndoor: shut > open\n\n# Enter\ndoor: open > passed\n"},
        {"tale.pk", "# Open\nAnn: a\n\n# Enter\nAnn: b\n"}},
       {},
       "note: the story can end after 2 dialogs, with 'Enter' (shortest way: Open > Enter)"},
  };
  for (const auto& story : stories) {
    std::string reports[2];
    // Pass 0 writes the files as they are and pass 1 with the mark, each in a fresh directory, so
    // nothing carries over.
    for (int marked = 0; marked < 2; ++marked) {
      quillon::test_support::TempDir dir;
      for (const auto& [name, text] : story.files) {
        // Only the ordered story has a subdirectory, scenes. Elsewhere the parent is the temporary
        // directory, which already exists, and the call changes nothing.
        std::filesystem::create_directories(
            std::filesystem::path(dir.path() + "/" + name).parent_path());
        dir.write(name, (marked ? bom : "") + text);
      }
      for (const auto& [name, bytes] : story.binary) dir.write(name, bytes);
      const auto run = check_files({"tale.qlx"}, 1000000, dir.path());
      ASSERT_TRUE(run.report) << story.kind;
      // The streamed part is evaluated only when the check fails, so front() is called only when
      // there is a diagnostic to show.
      EXPECT_TRUE(run.diagnostics.empty()) << story.kind << ": " << run.diagnostics.front();
      reports[marked] = format_text(*run.report);
      EXPECT_NE(reports[marked].find(story.ending), std::string::npos) << reports[marked];
    }
    // The whole text is compared, line numbers included: the mark adds bytes but no line, so
    // "box-fill" stays at layout.txt:3.
    EXPECT_EQ(reports[0], reports[1]) << story.kind;
  }
}

}  // namespace
}  // namespace quillon::check
