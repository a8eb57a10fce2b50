// The command line as a reader meets it: the built binary's standard error and exit status.
#include <gtest/gtest.h>

#include "support/run_binary.hpp"
#include "support/temp_dir.hpp"

namespace quillon {
namespace {

using test_support::run_quillon;

TEST(CommandLine, NoArgumentsPrintsUsage) {
  const auto result = run_quillon({});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "Usage: quillon <config.qlx> [extra.qlx ...]\n");
}

TEST(CommandLine, ConfigurationFailures) {
  test_support::TempDir dir;
  dir.write("good.qlx", "# Title\ntitle T\n");
  dir.write("sub.qlx", "# A\n### C\n");
  dir.write("dup.qlx", "# Path\nstory a\nstory b\n");
  dir.write("latin1.qlx", "# Title\ntitle caf\xE9\n");
  dir.write("paths.qlx", "# Path\nnet n.bin\n");
  struct Case {
    std::vector<std::string> args;
    std::string err;
  };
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

}  // namespace
}  // namespace quillon
