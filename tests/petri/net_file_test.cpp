/*
 * Tests the reader of binary petri net files, first on bytes in memory and then through a file on
 * disk. A file is a run of little-endian 32-bit words: the place count, the initial tokens of each
 * place, the transition count, then for each transition its output count and output places
 * followed by its input count and input places. Reading gives either a net or an error whose text
 * the tests compare.
 */
#include "story/petri/net_file.hpp"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "story/story_engine.hpp"
#include "support/temp_dir.hpp"

namespace quillon {
namespace {

// Writes each word low byte first whatever the host's byte order, so 3 becomes 03 00 00 00.
std::string net_bytes(std::initializer_list<std::uint32_t> words) {
  std::string bytes;
  for (std::uint32_t w : words) {
    for (int b = 0; b < 4; ++b) bytes.push_back(static_cast<char>((w >> (8 * b)) & 0xff));
  }
  return bytes;
}

TEST(NetFile, MalformedFilesAreRefused) {
  struct Case {
    const char* what;
    std::string bytes;
    std::string_view error;
  };
  // In "later record runs out", transition 0 is complete (one output, place 0, and no inputs), but
  // transition 1 announces one input and the words end there. Place indices start at 0, so index 1
  // is already out of range for a net with one place. The size counts before the content: {0, 0}
  // alone is a valid net, yet one extra byte turns it into a short read.
  const Case cases[] = {
      {"empty", "", kNotAPetriNet},
      {"one word", net_bytes({0}), kNotAPetriNet},
      {"fewer words than places", net_bytes({3, 1, 1}), kNotAPetriNet},
      {"no room for the transition count", net_bytes({1, 1}), kNotAPetriNet},
      {"no room for every record's counts", net_bytes({0, 2, 0, 0, 0}), kNotAPetriNet},
      {"outputs longer than the file", net_bytes({1, 0, 1, 2, 0, 0}), kNotAPetriNet},
      {"inputs longer than the file", net_bytes({1, 0, 1, 0, 2, 0}), kNotAPetriNet},
      {"later record runs out", net_bytes({1, 0, 2, 1, 0, 0, 0, 1}), kNotAPetriNet},
      {"output place out of range", net_bytes({1, 0, 1, 1, 1, 0}), kNotAPetriNet},
      {"input place out of range", net_bytes({2, 0, 0, 1, 0, 1, 2}), kNotAPetriNet},
      {"place index with no places", net_bytes({0, 1, 0, 1, 0}), kNotAPetriNet},
      {"size not a multiple of 4", net_bytes({0, 0}) + "\x01", kShortReadText},
      {"odd size beats malformed", "\x01\x02\x03", kShortReadText},
  };
  for (const Case& c : cases) {
    auto net = parse_net_file(c.bytes);
    ASSERT_FALSE(net.has_value()) << c.what;
    EXPECT_EQ(net.error().message(), c.error) << c.what;
  }
}

TEST(NetFile, WellFormedFilesLoad) {
  // No places, no transitions.
  auto empty = parse_net_file(net_bytes({0, 0}));
  ASSERT_TRUE(empty.has_value());
  EXPECT_EQ(empty->place_count(), 0u);
  EXPECT_EQ(empty->transition_count(), 0u);

  // One place with one token; transition 0 puts to and takes from place 0. Extra words after
  // the last record are ignored.
  for (const std::string& bytes :
       {net_bytes({1, 1, 1, 1, 0, 1, 0}), net_bytes({1, 1, 1, 1, 0, 1, 0, 9, 9, 9})}) {
    auto loop = parse_net_file(bytes);
    ASSERT_TRUE(loop.has_value());
    ASSERT_EQ(loop->transition_count(), 1u);
    EXPECT_EQ(loop->places()[0].initial, 1u);
    EXPECT_EQ(loop->transitions()[0].outputs, std::vector<PlaceIndex>{0});
    EXPECT_EQ(loop->transitions()[0].inputs, std::vector<PlaceIndex>{0});
    NetState state = NetState::fresh(*loop);
    // Each firing puts back the token it takes from place 0, so the transition stays enabled every
    // round.
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(state.enabled().to_vector(), std::vector<TransitionIndex>{0});
      state.fire(*loop, 0);
    }
  }

  // Outputs come before inputs; lists keep file order and repeats; counts are unsigned 32-bit.
  auto net = parse_net_file(net_bytes({3, 0xffffffff, 0, 2, 2, 2, 2, 0, 1, 1, 0, 3, 1, 1, 2}));
  ASSERT_TRUE(net.has_value());
  EXPECT_EQ(net->places()[0].initial, 0xffffffffu);
  EXPECT_EQ(net->places()[2].initial, 2u);
  ASSERT_EQ(net->transition_count(), 2u);
  EXPECT_EQ(net->transitions()[0].outputs, (std::vector<PlaceIndex>{2, 0}));
  EXPECT_EQ(net->transitions()[0].inputs, (std::vector<PlaceIndex>{1}));
  EXPECT_EQ(net->transitions()[1].outputs, (std::vector<PlaceIndex>{}));
  EXPECT_EQ(net->transitions()[1].inputs, (std::vector<PlaceIndex>{1, 1, 2}));
  // Consumers are listed in descending order with one entry per occurrence: transition 1 takes
  // from place 1 twice, transition 0 once.
  EXPECT_EQ(net->places()[1].consumers, (std::vector<TransitionIndex>{1, 1, 0}));
}

TEST(NetFile, ReadsFromDisk) {
  test_support::TempDir dir;
  const std::string path = dir.write("story.net", net_bytes({1, 2, 0}));
  auto net = read_net_file(path);
  ASSERT_TRUE(net.has_value());
  EXPECT_EQ(net->places()[0].initial, 2u);

  auto missing = read_net_file(dir.path() + "/missing.net");
  ASSERT_FALSE(missing.has_value());
  EXPECT_EQ(missing.error().message(), "No such file or directory");
}

}  // namespace
}  // namespace quillon
