// The stories that ship with the program load without a message, with a dialog for every event,
// can be walked from their start to their end through the engine's offered events, and every
// picture they name is there.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>

#include "start/launcher.hpp"
#include "start/startup.hpp"
#include "support/first_line.hpp"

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
    lines.push_back(test_support::first_line(started.event_dialogs.at(offered.front())));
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
      // Arrival, then the first of the two ways (Lamp), then Night, where they join.
      {"demo/demo.qlx", 4, {"The", "The", "Night"}},
      {"ordered/ordered.qlx", 3, {"The", "The", "The"}},
      // start, then left (of left, right and the letter's mail), mail, arrive.
      {"petri/petri.qlx", 5, {"The", "The", "The", "Either"}},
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
  // changes the picture and the background colour.
  ASSERT_EQ(story.aspect_settings.changes.size(), 3u);
  ASSERT_EQ(story.aspect_settings.changes[1].size(), 2u);
  EXPECT_EQ(story.aspect_settings.changes[1][1].size(), 2u);
  EXPECT_TRUE(story.aspect_settings.changes[1][0].empty());
}

TEST(Examples, AspectSettingsOfTheDemo) {
  StartedStory story = start_example("demo/demo.qlx");
  // One aspect, time: dawn (hides Mara), morning, evening and night (the lamp room).
  ASSERT_EQ(story.aspect_settings.changes.size(), 1u);
  ASSERT_EQ(story.aspect_settings.changes[0].size(), 4u);
  EXPECT_EQ(story.aspect_settings.changes[0][0].size(), 1u);
  EXPECT_TRUE(story.aspect_settings.changes[0][1].empty());
  EXPECT_EQ(story.aspect_settings.changes[0][2].size(), 2u);
  EXPECT_EQ(story.aspect_settings.changes[0][3].size(), 2u);
}

// Pictures are only opened when drawn, so a missing one would show up as a message in the
// middle of reading: every "images/..." path written in an example is a PNG or JPEG file.
TEST(Examples, EveryPictureNamedIsThere) {
  const std::filesystem::path examples = std::filesystem::path(QUILLON_SOURCE_DIR) / "examples";
  const std::regex named(R"(images/[A-Za-z0-9_.-]+)");
  int pictures = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(examples)) {
    const std::string extension = entry.path().extension().string();
    if (extension != ".qlx" && extension != ".pk") continue;
    std::ifstream in(entry.path());
    const std::string text{std::istreambuf_iterator<char>(in), {}};
    for (std::sregex_iterator it(text.begin(), text.end(), named), end; it != end; ++it) {
      const std::filesystem::path picture = entry.path().parent_path() / it->str();
      std::ifstream file(picture, std::ios::binary);
      std::string magic(4, '\0');
      file.read(magic.data(), 4);
      const bool png = magic == "\x89PNG";
      const bool jpeg = magic.starts_with("\xff\xd8\xff");
      EXPECT_TRUE(png || jpeg) << picture;
      EXPECT_EQ(png, picture.extension() == ".png") << picture;
      ++pictures;
    }
  }
  // Four in the demo (the lamp room twice), one in each of the other stories, two in the cellar.
  EXPECT_EQ(pictures, 9);
}

}  // namespace
}  // namespace quillon
