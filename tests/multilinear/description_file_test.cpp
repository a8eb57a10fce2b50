#include "story/multilinear/description_file.hpp"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>

#include "render.hpp"
#include "story/multilinear/multilinear_state.hpp"
#include "support/deep_tree.hpp"
#include "support/temp_dir.hpp"

namespace quillon {
namespace {

using test_support::render;
using test_support::TempDir;

// Every event as "name/parts: groups", one per line.
std::string events_of(const MultilinearDescription& d) {
  std::string text;
  for (EventId e = 0; e < d.event_count(); ++e) {
    std::string name;
    for (const std::string& part : d.event(e).name) name += (name.empty() ? "" : "/") + part;
    text += name + ": " + render(d.groups(e), d.aspects()) + "\n";
  }
  return text;
}

// The error text of parsing `text` as a file named directly ("f.mld"), or the events.
std::string parse_direct(std::string_view text) {
  MultilinearDescription d;
  const auto parsed = parse_description(text, "f.mld", {}, d);
  return parsed ? events_of(d) : parsed.error().message();
}

TEST(DescriptionFile, HeadersAndParagraphsGroupLinesIntoEvents) {
  struct Case {
    const char* what;
    const char* text;
    const char* events;
  };
  const Case cases[] = {
      {"lines of a paragraph all hold", "# Open\ndoor: closed > open\nkey: held\n",
       "Open: [door: closed>open, key: held]\n"},
      {"paragraphs are alternatives",
       "# Toggle\ndoor: closed > open\n\n  \t\ndoor: open > closed\n",
       "Toggle: [door: closed>open] [door: open>closed]\n"},
      {"a header without lines defines no event",
       "# Act\n## Scene\nlight: on\n# Other\n\n# Last\nx: y\n",
       "Act/Scene: [light: on]\nLast: [x: y]\n"},
      {"the stack is cut to the header's level", "# A\n## B\n### C\nc: 1\n## D\nd: 1\n# E\ne: 1\n",
       "A/B/C: [c: 1]\nA/D: [d: 1]\nE: [e: 1]\n"},
      {"a header ends the paragraph", "# A\na: 1\n# B\nb: 1\n", "A: [a: 1]\nB: [b: 1]\n"},
      {"a header name is trimmed and may be empty", "#   Hall way  \nh: 1\n#\ne: 1\n",
       "Hall way: [h: 1]\n: [e: 1]\n"},
      {"CRLF line ends", "# A\r\na: 1\r\n\r\na: 2\r\n", "A: [a: 1] [a: 2]\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(parse_direct(c.text), c.events) << c.what;
}

TEST(DescriptionFile, LineErrorsCountFromZero) {
  struct Case {
    const char* text;
    const char* error;  // after: Error parsing "f.mld": Parsing error:
  };
  const Case cases[] = {
      {"# A\na: x\n\n()\n", "Line 3: Parsing expression failed: Empty condition"},
      {"door: closed > open\n", "Line 0: No event has been specified"},
      {"\n\n  # A\n", "Line 2: No event has been specified"},
      {"# a\n### b\n", "Line 1: Subheader without matching header"},
      // An indented "#" does not open a header.
      {"# A\n  # Inside\n",
       "Line 1: Parsing expression failed: Error parsing condition: Invalid condition format"},
      {"## a\n", "Line 0: Subheader without matching header"},
      {"# A\n# Act 1!\n", "Line 1: Invalid character '!' in event name"},
      // The level is tested before the name.
      {"# A\n### B!\n", "Line 1: Subheader without matching header"},
      {"# A\na: x\n\xc3\x28\n", "Line 2: Input error while parsing line"},
      // The bad line is met before the unreadable one.
      {"# A\n&\n\xff\n",
       "Line 1: Parsing expression failed: "
       "Leading operator without a preceding condition"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(parse_direct(c.text),
              std::string("Error parsing \"f.mld\": Parsing error: ") + c.error)
        << c.text;
  }
}

TEST(DescriptionFile, ConflictsNameTheLastHeaderCountingFromOne) {
  struct Case {
    const char* text;
    std::vector<std::string> prefix;
    const char* error;  // after: Error parsing "f.mld": Parsing error:
  };
  const Case cases[] = {
      {"# A\ndoor: closed > open\n\ndoor: locked > open\n",
       {},
       "Line 1: Encountered conflicting conditions: "
       "Conflicting changes might cause ambiguous behavior"},
      // Found at the next header, still reported at the event's own header.
      {"# A\nx: 1\n# B\n\ndoor: a > b | door: c > b\n# C\nx: 2\n",
       {},
       "Line 3: Encountered conflicting conditions: "
       "Conflicting changes might cause ambiguous behavior"},
      {"\n(a: x | a: y) & a: z\n",
       {"walked"},
       "Line 0: Encountered conflicting conditions: "
       "Only one change per aspect is allowed for each event"},
      {"a: x\na: y\n# After\n",
       {"walked"},
       "Line 0: Encountered conflicting conditions: "
       "Only one change per aspect is allowed for each event"},
  };
  for (const Case& c : cases) {
    MultilinearDescription d;
    const auto parsed = parse_description(c.text, "f.mld", c.prefix, d);
    ASSERT_FALSE(parsed) << c.text;
    EXPECT_EQ(parsed.error().message(),
              std::string("Error parsing \"f.mld\": Parsing error: ") + c.error)
        << c.text;
  }
}

// Each "(tI: on > off; off > on)" doubles the groups of the event; a line of a few hundred
// characters could otherwise ask for more groups than memory holds. The limit is on the changes
// of all groups together: 11 toggles give 2048 groups of 11, 12 give 4096 groups of 12.
TEST(DescriptionFile, EventsExpandingTooFarAreRefused) {
  struct Case {
    int toggles;
    const char* outcome;  // "ok" or the error after: Error parsing "f.mld": Parsing error:
  };
  const Case cases[] = {
      {11, "ok"},
      {12, "Line 2: Too many combinations of conditions in one event"},
      {64, "Line 2: Too many combinations of conditions in one event"},
  };
  for (const Case& c : cases) {
    std::string text = "# A\n# Switches\n";
    for (int i = 0; i < c.toggles; ++i) {
      text += (i > 0 ? " & (t" : "(t") + std::to_string(i) + ": on > off; off > on)";
    }
    MultilinearDescription d;
    const auto parsed = parse_description(text, "f.mld", {}, d);
    if (!parsed) {
      EXPECT_EQ(parsed.error().message(),
                std::string("Error parsing \"f.mld\": Parsing error: ") + c.outcome)
          << c.toggles;
      continue;
    }
    EXPECT_STREQ("ok", c.outcome) << c.toggles;
    ASSERT_EQ(d.event_count(), 1u);
    EXPECT_EQ(d.groups(0).size(), std::size_t{1} << c.toggles);
  }
}

// Every event repeats the open headers in its name, so their path (each name with a colon) is
// bounded: 1024 bytes still fit, one more is refused on the header that opens it.
TEST(DescriptionFile, HeaderPathsAreBounded) {
  struct Case {
    std::string text;
    const char* outcome;  // "ok" or the error after: Error parsing "f.mld": Parsing error:
  };
  const Case cases[] = {
      {"# " + std::string(1023, 'a') + "\nx: y\n", "ok"},
      {"# " + std::string(1000, 'a') + "\n## " + std::string(22, 'b') + "\nx: y\n", "ok"},
      {"# " + std::string(1024, 'a') + "\nx: y\n", "Line 0: Section name longer than 1024 bytes"},
      {"# e\nx: y\n# " + std::string(1000, 'a') + "\n## " + std::string(23, 'b') + "\nx: y\n",
       "Line 3: Section name longer than 1024 bytes"},
      // A level-1 header replaces the path: long names one after the other are fine.
      {"# " + std::string(1000, 'a') + "\nx: y\n# " + std::string(1000, 'b') + "\nx: y\n", "ok"},
  };
  for (const Case& c : cases) {
    MultilinearDescription d;
    const auto parsed = parse_description(c.text, "f.mld", {}, d);
    if (!parsed) {
      EXPECT_EQ(parsed.error().message(),
                std::string("Error parsing \"f.mld\": Parsing error: ") + c.outcome);
      continue;
    }
    EXPECT_STREQ("ok", c.outcome) << c.text.substr(0, 40);
    ASSERT_GE(d.event_count(), 1u);
    EXPECT_EQ(d.event(0).name.front().size(), c.text.find('\n') - 2);
  }
}

TEST(DescriptionFile, TwoParagraphsToggle) {
  MultilinearDescription d;
  ASSERT_TRUE(
      parse_description("# Door\ndoor: closed > open\n\ndoor: open > closed\n", "f.mld", {}, d));
  d.aspects();
  auto state = MultilinearState::from_values(d, {1});  // door at "closed"
  ASSERT_EQ(state.callable().list(), std::vector<EventId>{0});
  state.call(d, 0);
  EXPECT_EQ(d.aspects()[0].values[state.values()[0]], "open");
  ASSERT_EQ(state.callable().list(), std::vector<EventId>{0});
  state.call(d, 0);
  EXPECT_EQ(d.aspects()[0].values[state.values()[0]], "closed");
}

TEST(DescriptionFile, WalkReadsMldFilesSortedWithStemsAsPrefix) {
  TempDir dir;
  dir.write("a.mld", "door: closed > open\n\n# Inside\nlight: on\n");
  dir.write("b.txt", "# Ignored\nx: y\n");
  dir.write("c.d/e.f.mld", "c: 1\n");
  dir.write("b.mld", "# B\nb: 1\n");
  dir.write(".mld", "# H\nh: 1\n");
  dir.write("g.\xff/h.mld", "c: 2\n");
  MultilinearDescription d;
  ASSERT_TRUE(read_description(dir.path(), d));
  // ".mld" is all stem and has no extension; "c.d" has the stem "c"; only the stem of "g.\xff"
  // must be UTF-8.
  EXPECT_EQ(events_of(d),
            "a: [door: closed>open]\n"
            "a/Inside: [light: on]\n"
            "b/B: [b: 1]\n"
            "c/e.f: [c: 1]\n"
            "g/h: [c: 2]\n");
  ASSERT_EQ(d.aspects().size(), 4u);
  EXPECT_EQ(d.aspects()[0].name, "door");
}

TEST(DescriptionFile, NoEventOnlyForAFileNamedDirectly) {
  TempDir dir;
  const std::string file = dir.write("story/opening.mld", "door: closed > open\n");
  MultilinearDescription walked;
  ASSERT_TRUE(read_description(dir.path() + "/story", walked));
  EXPECT_EQ(events_of(walked), "opening: [door: closed>open]\n");
  MultilinearDescription direct;
  const auto parsed = read_description(file, direct);
  ASSERT_FALSE(parsed);
  EXPECT_EQ(parsed.error().message(),
            "Error parsing \"" + file + "\": Parsing error: Line 0: No event has been specified");
}

TEST(DescriptionFile, PathErrors) {
  TempDir dir;
  MultilinearDescription d;
  const std::string missing = dir.path() + "/nothing";
  EXPECT_EQ(read_description(missing, d).error().message(),
            "Error parsing \"" + missing + "\": Path does not exist");
  // A file named directly with another extension adds nothing.
  EXPECT_TRUE(read_description(dir.write("notes.txt", "# A\nnot: parsed &&\n"), d));
  EXPECT_EQ(d.event_count(), 0u);
  // The first error of a nested walk ends the walk, naming the nested file.
  dir.write("tree/a.mld", "# A\na: 1\n");
  const std::string bad = dir.write("tree/b/c.mld", "c: x & (\n");
  dir.write("tree/d.mld", "# D\nd: 1\n");
  MultilinearDescription tree;
  EXPECT_EQ(read_description(dir.path() + "/tree", tree).error().message(),
            "Error parsing \"" + bad +
                "\": Parsing error: Line 0: Parsing expression failed: "
                "No matching closing bracket");
}

// Only a regular file is read; anything else that is not a directory fails to list as one. A
// pipe named like a description file would otherwise block the loader until someone writes.
TEST(DescriptionFile, NeitherFileNorDirectoryFailsToList) {
  TempDir dir;
  const std::string socket_path = dir.path() + "/socket.mld";
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  ASSERT_LT(socket_path.size(), sizeof address.sun_path);
  std::copy(socket_path.begin(), socket_path.end(), address.sun_path);
  ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  const std::string pipe_path = dir.path() + "/pipe.mld";
  ASSERT_EQ(::mkfifo(pipe_path.c_str(), 0600), 0);
  for (const std::string& path : {socket_path, pipe_path}) {
    MultilinearDescription d;
    EXPECT_EQ(read_description(path, d).error().message(),
              "Error parsing \"" + path + "\": Failed to read directory");
  }
  ::close(fd);
}

TEST(DescriptionFile, UnopenableFile) {
  if (::geteuid() == 0) GTEST_SKIP() << "permissions do not bind root";
  TempDir dir;
  const std::string file = dir.write("locked.mld", "# A\na: x\n");
  ::chmod(file.c_str(), 0);
  MultilinearDescription d;
  EXPECT_EQ(read_description(file, d).error().message(),
            "Error parsing \"" + file + "\": Failed to open multilinear definition file");
}

TEST(DescriptionFile, UnlistableDirectory) {
  if (::geteuid() == 0) GTEST_SKIP() << "permissions do not bind root";
  TempDir dir;
  const std::string locked = dir.mkdir("locked");
  ::chmod(locked.c_str(), 0);
  MultilinearDescription d;
  EXPECT_EQ(read_description(locked, d).error().message(),
            "Error parsing \"" + locked + "\": Failed to read directory");
  ::chmod(locked.c_str(), 0700);
}

}  // namespace
}  // namespace quillon

namespace quillon {
namespace {

TEST(DescriptionFile, SymbolicLinkCyclesEndTheWalk) {
  test_support::TempDir dir;
  dir.write("story/a.mld", "# A\ndoor: closed > open\n");
  ASSERT_EQ(::symlink(".", (dir.path() + "/story/self").c_str()), 0);
  ASSERT_EQ(::symlink("..", (dir.path() + "/story/up").c_str()), 0);
  MultilinearDescription d;
  ASSERT_TRUE(read_description(dir.path() + "/story", d));
  // "up" leads back into the story directory, which is being walked already.
  EXPECT_EQ(events_of(d), "a/A: [door: closed>open]\n");
}

}  // namespace
}  // namespace quillon

namespace quillon {
namespace {

// Each level holds two links to the next: 2^depth ways down, but every directory is read once,
// by the first way in name order.
TEST(DescriptionFile, LinksToOneDirectoryFromSeveralPlacesReadItOnce) {
  constexpr int kDepth = 12;
  test_support::TempDir dir;
  std::string expected;
  std::string prefix;
  for (int level = 0; level <= kDepth; ++level) {
    const std::string here = dir.path() + "/d" + std::to_string(level);
    dir.write("d" + std::to_string(level) + "/x.mld", "# E\ndoor: closed > open\n");
    // "a" sorts before "x.mld": the deepest level's events come first.
    expected = prefix + "x/E: [door: closed>open]\n" + expected;
    prefix += "a/";
    if (level == kDepth) break;
    const std::string next = "../d" + std::to_string(level + 1);
    ASSERT_EQ(::symlink(next.c_str(), (here + "/a").c_str()), 0);
    ASSERT_EQ(::symlink(next.c_str(), (here + "/b").c_str()), 0);
  }
  MultilinearDescription d;
  ASSERT_TRUE(read_description(dir.path() + "/d0", d));
  EXPECT_EQ(events_of(d), expected);
}

}  // namespace
}  // namespace quillon

namespace quillon {
namespace {

// A tree deeper than the system's path limit exists; the error says why it cannot be read.
TEST(DescriptionFile, ATreeDeeperThanThePathLimitIsAnError) {
  test_support::TempDir dir;
  const std::string story = dir.mkdir("story");
  const std::string name(200, 'n');
  ASSERT_TRUE(test_support::make_deep_tree(story, name, 25, "x.mld", "# E\ndoor: closed > open\n"));
  MultilinearDescription d;
  const auto read = read_description(story, d);
  test_support::remove_deep_tree(story);
  ASSERT_FALSE(read);
  const std::string message = read.error().message();
  EXPECT_TRUE(message.starts_with("Error parsing \"" + story + "/" + name + "/")) << message;
  EXPECT_TRUE(message.ends_with(name + "\": File name too long")) << message;
}

}  // namespace
}  // namespace quillon
