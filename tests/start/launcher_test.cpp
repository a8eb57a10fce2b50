/*
 * Checks the step that turns command line arguments into a LaunchInput: the main file's path, a
 * base directory, a merged configuration and the variant that tells the story's kind. The first
 * tests call base_directory and choose_variant directly with tables of inputs. The later ones
 * write real files into a temporary directory and run launch over them, so that merging, path
 * joining and the choice of kind are seen together. Failures come back as values with a message
 * and an exit status.
 */
#include "start/launcher.hpp"

#include <gtest/gtest.h>

#include "support/temp_dir.hpp"

namespace quillon {
namespace {

// Without a base the result is the main path up to and including its last slash, so a file name
// can be appended directly; a bare file name gives an empty string. A relative base is joined to
// that directory, an absolute one replaces it, and an empty one counts as none given. A last part
// of "." or ".." is kept as a directory: "a/.." gives "a/../".
TEST(Launcher, BaseDirectory) {
  struct Case {
    std::string_view main;
    std::optional<std::string> base;
    std::string_view dir;
  };
  const Case cases[] = {
      {"stories/tale.qlx", std::nullopt, "stories/"},
      {"stories/tale.qlx", "data", "stories/data"},
      {"stories/tale.qlx", "/srv/tale", "/srv/tale"},
      {"tale.qlx", std::nullopt, ""},
      {"tale.qlx", "data", "data"},
      {"/abs/tale.qlx", std::nullopt, "/abs/"},
      {"/tale.qlx", std::nullopt, "/"},
      {"../tale.qlx", std::nullopt, "../"},
      {"a/..", std::nullopt, "a/../"},
      {".", std::nullopt, "./"},
      {"a/b/c.qlx", "", "a/b/"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(base_directory(c.main, c.base), c.dir) << c.main << " base " << c.base.value_or("-");
  }
}

// The kind a start variant stands for, in the words of the decision table.
std::string kind(const StartVariant& variant) {
  if (std::holds_alternative<PlainPaths>(variant)) return "plain";
  if (std::holds_alternative<OrderedPaths>(variant)) return "ordered";
  if (std::holds_alternative<PetriPaths>(variant)) return "Petri net";
  // Reached only when the three other kinds are ruled out; std::get throws if the variant holds
  // anything else, so a new kind needs its own line above.
  return std::get<MultilinearPaths>(variant).aspects ? "multilinear with aspects" : "multilinear";
}

TEST(Launcher, DecisionTable) {
  // Short names keep the table readable: p is a key that is present, _ one that is absent. The
  // columns are multilinear description, aspects, net, names and order.
  const std::optional<std::string> p = "x", _ = std::nullopt;
  struct Case {
    StoryPathKeys keys;
    std::optional<std::string> kind;
  };
  const Case cases[] = {
      {{_, _, _, _, _}, "plain"},       {{_, _, p, p, _}, "Petri net"},
      {{_, _, _, _, p}, "ordered"},     {{p, p, _, _, _}, "multilinear with aspects"},
      {{p, _, _, _, _}, "multilinear"}, {{_, _, p, _, _}, std::nullopt},  // net without names
      {{_, _, _, p, _}, std::nullopt},                                    // names alone
      {{_, p, _, _, _}, std::nullopt},                                    // aspects alone
      {{p, _, _, _, p}, std::nullopt},                                    // multilinear with order
      {{_, _, p, p, p}, std::nullopt},                                    // net with order
      {{p, _, p, p, _}, std::nullopt},                                    // multilinear with net
      {{p, p, _, _, p}, std::nullopt},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const auto variant = choose_variant(cases[i].keys, "base");
    // Stops at a mismatch, since the kind below may only be read when both sides have a value.
    ASSERT_EQ(variant.has_value(), cases[i].kind.has_value()) << "row " << i;
    if (variant) {
      EXPECT_EQ(kind(*variant), *cases[i].kind) << "row " << i;
    }
  }
  // Paths in the variant are already joined to the base: an empty net becomes the base itself,
  // while the absolute names path stays as written.
  const auto petri = choose_variant({_, _, std::string(""), std::string("/n.txt"), _}, "stories/");
  ASSERT_TRUE(petri.has_value());
  EXPECT_EQ(std::get<PetriPaths>(*petri).net, "stories/");
  EXPECT_EQ(std::get<PetriPaths>(*petri).names, "/n.txt");
  const auto aspects = choose_variant({std::string("m.mld"), std::string("a"), _, _, _}, "s/");
  ASSERT_TRUE(aspects.has_value());
  EXPECT_EQ(std::get<MultilinearPaths>(*aspects).description, "s/m.mld");
  EXPECT_EQ(std::get<MultilinearPaths>(*aspects).aspects, "s/a");
}

TEST(Launcher, MergesFilesAndTakesPathKeys) {
  test_support::TempDir dir;
  const auto main =
      dir.write("s/tale.qlx", "# Path\nbase data\norder main.txt\n# Title\ntitle T\n");
  // This file repeats order and base with other values, to show that the main file's values win.
  const auto extra =
      dir.write("extra.qlx", "# Path\norder extra.txt\nbase ignored\n# Other\nk v\n");
  const std::vector<std::string> args{main, extra};
  auto input = launch(args);
  ASSERT_TRUE(input.has_value()) << input.error().message;
  EXPECT_EQ(input->base_dir, dir.path() + "/s/data");
  EXPECT_EQ(std::get<OrderedPaths>(input->variant).order, dir.path() + "/s/data/main.txt");
  // The Path keys are gone from the configuration, the losing ones of the extra file too, and the
  // remaining entries keep the order in which the files were given.
  EXPECT_EQ(input->config.entries(),
            (std::vector<ConfigMap::Entry>{{"Title:title", "T"}, {"Other:k", "v"}}));

  // Path:order only in an extra file still selects the ordered kind; Path:base from an extra file
  // is resolved against the main file's location.
  const auto bare = dir.write("s/bare.qlx", "");
  auto from_extra = launch(std::vector<std::string>{bare, extra});
  ASSERT_TRUE(from_extra.has_value());
  EXPECT_EQ(std::get<OrderedPaths>(from_extra->variant).order, dir.path() + "/s/ignored/extra.txt");
}

TEST(Launcher, FailuresAreValuesForMainToPrint) {
  test_support::TempDir dir;
  const auto paths = dir.write("paths.qlx", "# Path\nnet n\n");
  const auto duplicate = dir.write("twice.qlx", "# A\nk 1\nk 2\n");
  const struct {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{}, "Usage: quillon <config.qlx> [extra.qlx ...]"},
      {{paths}, "Invalid set of paths defined."},
      {{paths, duplicate}, "Path " + duplicate + " has a duplicate of key A:k"},
  };
  for (const auto& c : cases) {
    const auto input = launch(c.args);
    ASSERT_FALSE(input.has_value()) << c.message;
    EXPECT_EQ(input.error().message, c.message);
    EXPECT_EQ(input.error().exit_status, 1);
  }
}

}  // namespace
}  // namespace quillon
