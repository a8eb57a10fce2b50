// The stories that ship with the program load without a message, with a dialog for every event,
// and can be walked from their start to their end through the engine's offered events.
#include <gtest/gtest.h>

#include "start/launcher.hpp"
#include "start/startup.hpp"

namespace quillon {
namespace {

StartedStory start_example(const std::string& relative) {
  CollectedDiagnostics diagnostics;
  const std::vector<std::string> args{std::string(QUILLON_SOURCE_DIR) + "/examples/" + relative};
  auto input = launch(args);
  EXPECT_TRUE(input.has_value()) << relative << (input ? "" : input.error().message);
  auto started = start_story(std::move(*input), diagnostics);
  EXPECT_TRUE(started.has_value()) << (started ? "" : started.error().message);
  EXPECT_EQ(diagnostics.lines, std::vector<std::string>{}) << relative;
  return std::move(*started);
}

// Follows the first offered event until none is left; returns the dialogs' first lines.
template <StoryEngine E>
std::vector<std::string> walk_forward(StartedEngine<E>& started) {
  std::vector<std::string> lines;
  auto& engine = started.engine;
  for (int step = 0; step < 100; ++step) {
    const auto offered = candidate_events(engine.callable_events(), started.event_dialogs);
    if (offered.empty()) break;
    engine.call_event(offered.front());
    lines.push_back(started.event_dialogs.at(offered.front()).blocks.at(0).lines.at(0).text);
  }
  return lines;
}

TEST(Examples, EveryKindPlaysFromStartToEnd) {
  struct Case {
    std::string config;
    std::size_t dialogs;
    std::vector<std::string> first_words;  // the first word of each dialog on the walk
  };
  const Case cases[] = {
      {"demo/demo.qlx", 2, {"The", "One"}},
      {"ordered/ordered.qlx", 3, {"The", "The", "The"}},
      {"petri/petri.qlx", 4, {"The", "The", "Either"}},
      {"multilinear/multilinear.qlx", 3, {"The", "A", "Nothing"}},
  };
  for (const auto& c : cases) {
    StartedStory story = start_example(c.config);
    std::vector<std::string> words;
    std::visit(
        [&](auto& started) {
          EXPECT_EQ(started.event_dialogs.size(), c.dialogs) << c.config;
          for (const auto& line : walk_forward(started))
            words.push_back(line.substr(0, line.find(' ')));
        },
        story.story);
    EXPECT_EQ(words, c.first_words) << c.config;
  }
}

TEST(Examples, AspectSettingsOfTheMultilinearExample) {
  StartedStory story = start_example("multilinear/multilinear.qlx");
  // Aspects in file order: door (closed, open), light (off, on), visit (ongoing, over); light on
  // changes the background.
  ASSERT_EQ(story.aspect_settings.changes.size(), 3u);
  ASSERT_EQ(story.aspect_settings.changes[1].size(), 2u);
  EXPECT_EQ(story.aspect_settings.changes[1][1].size(), 1u);
  EXPECT_TRUE(story.aspect_settings.changes[1][0].empty());
}

}  // namespace
}  // namespace quillon
