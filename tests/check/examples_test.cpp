// The stories that ship with the program are the first an author copies: they check cleanly.
#include <gtest/gtest.h>

#include <string>

#include "check_support.hpp"

namespace quillon::check {
namespace {

TEST(CheckExamples, EveryExamplePassesWithItsEnding) {
  for (const std::string kind : {"demo", "ordered", "petri", "multilinear"}) {
    const std::string main =
        std::string(QUILLON_SOURCE_DIR) + "/examples/" + kind + "/" + kind + ".qlx";
    const auto run = testing::check_files({main});
    ASSERT_TRUE(run.report) << kind;
    EXPECT_TRUE(run.diagnostics.empty()) << kind;
    std::string errors;
    for (const Finding& finding : run.report->findings) {
      if (finding.severity == Severity::error) errors += finding.message + "\n";
    }
    EXPECT_EQ(errors, "") << kind;
    EXPECT_TRUE(run.report->search.complete) << kind;
    EXPECT_EQ(testing::of_kind(*run.report, FindingKind::ending).size(), 1u) << kind;
  }
}

}  // namespace
}  // namespace quillon::check
