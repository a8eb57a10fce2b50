// quillon-check --graph on the bundled stories: valid SVG whose boxes and arrows are the
// checker's own facts about the story.
#include "check/story_graph.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>

#include "story/state_search.hpp"
#include "check_support.hpp"

namespace quillon::check {
namespace {

std::size_t count(std::string_view text, std::string_view what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string_view::npos;
       at = text.find(what, at + 1)) {
    ++n;
  }
  return n;
}

TEST(StoryGraph, EachBundledStory) {
  for (const char* name : {"demo", "ordered", "petri", "multilinear"}) {
    const std::vector<std::string> args{
        fmt::format("{}/examples/{}/{}.qlx", QUILLON_SOURCE_DIR, name, name)};
    CollectedDiagnostics diagnostics;
    auto input = launch_story(args, diagnostics);
    ASSERT_TRUE(input) << name;
    const LaunchRecord launch = record_launch(*input, args);
    auto started = start_story(std::move(*input), diagnostics);
    ASSERT_TRUE(started) << name;
    const auto graph = draw_story(launch, *started, 1000000);
    ASSERT_TRUE(graph) << graph.error();

    // The checker's facts: the dialogs to play, and what can follow what.
    std::visit(
        [&](const auto& engine) {
          std::size_t dialogs = 0;
          for (const auto& [event, script] : engine.event_dialogs)
            dialogs += !script.blocks.empty();
          const SearchResult search =
              search_states(engine.engine, engine.event_dialogs,
                            {.max_states = 1000000, .progress = {}, .note_follows = true});
          EXPECT_EQ(graph->dialog_nodes, dialogs) << name;
          std::map<EventId, std::size_t> followers;
          for (const auto& [previous, event] : search.follows) ++followers[previous];
          std::size_t forks = 0;
          for (const auto& [previous, n] : followers) forks += n > 1;
          EXPECT_EQ(graph->choice_nodes, forks) << name;
          EXPECT_EQ(graph->edges, search.follows.size() + forks + search.ending_events.size())
              << name;
        },
        started->story);

    const std::string& svg = graph->svg;
    EXPECT_TRUE(svg.starts_with("<?xml")) << name;
    EXPECT_TRUE(svg.ends_with("</svg>\n")) << name;
    EXPECT_TRUE(testing::xml_is_well_formed(svg)) << name;
    // Boxes, forks, the start and the end; one path per arrow.
    EXPECT_EQ(count(svg, "class=\"node\""), graph->dialog_nodes + graph->choice_nodes + 2) << name;
    EXPECT_EQ(count(svg, "class=\"edge\""), graph->edges) << name;
    EXPECT_EQ(count(svg, "stroke=\"red\""), 0u) << name;  // the examples have no dead ends
  }
}

// Unreachable dialogs are drawn in red, and the program writes the picture beside its report.
TEST(StoryGraph, UnreachableDialogsInRedFromTheProgram) {
  quillon::test_support::TempDir dir;
  dir.write("tale.qlx", "# Path\nnet tale.net\nnames tale.names\n");
  dir.write("tale.net", testing::net_bytes({1, 0, 0}, {{{1}, {0}}, {{}, {1}}, {{}, {2}}}));
  dir.write("tale.names", "start\nend\nnever\n");
  dir.write("tale.pk", "# start\nA: a\n\n# end\nA: b\n\n# never\nA: c\n");
  const auto run = testing::run_check({"--graph", "tale.svg", "tale.qlx"}, dir.path());
  EXPECT_EQ(run.status, 1);  // the unreachable dialog is a problem
  EXPECT_EQ(run.err, "");
  std::ifstream in(dir.path() + "/tale.svg");
  const std::string svg((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_TRUE(testing::xml_is_well_formed(svg));
  EXPECT_EQ(count(svg, "class=\"node\""), 3u + 2u);
  EXPECT_GE(count(svg, "stroke=\"red\""), 1u);
  EXPECT_NE(svg.find("never"), std::string::npos);
}

}  // namespace
}  // namespace quillon::check
