#include <gtest/gtest.h>
#include <sys/stat.h>

#include "support/temp_dir.hpp"
#include "util/files.hpp"
#include "util/paths.hpp"

namespace quillon {
namespace {

TEST(Paths, Join) {
  struct Case {
    std::string_view base, p, joined;
  };
  const Case cases[] = {
      {"stories/", "tale.pk", "stories/tale.pk"},
      {"stories", "tale.pk", "stories/tale.pk"},
      {"", "tale.pk", "tale.pk"},
      {"stories", "/abs/x", "/abs/x"},
      {"stories", "", "stories/"},
      {"", "", ""},
      {"/", "x", "/x"},
  };
  for (const auto& c : cases) EXPECT_EQ(join_path(c.base, c.p), c.joined) << c.base << " + " << c.p;
}

TEST(Paths, ReplaceExtension) {
  struct Case {
    std::string_view path, replaced;
  };
  const Case cases[] = {
      {"tale.qlx", "tale.pk"},           {"tale", "tale.pk"},
      {".hidden", ".hidden.pk"},         {"dir/tale.qlx", "dir/tale.pk"},
      {"dir.d/tale", "dir.d/tale.pk"},   {"a.b.c", "a.b.pk"},
      {"dir/.hidden", "dir/.hidden.pk"}, {"stories/tale.story.qlx", "stories/tale.story.pk"},
  };
  for (const auto& c : cases) EXPECT_EQ(replace_extension(c.path, "pk"), c.replaced) << c.path;
}

TEST(Paths, FileNameStemAndExtension) {
  struct Case {
    std::string_view path, name, stem;
    std::optional<std::string_view> extension;
  };
  const Case cases[] = {
      {"story/a.pk", "a.pk", "a", "pk"},
      {"story/b.chapter/", "b.chapter", "b", "chapter"},
      {"a.old.pk", "a.old.pk", "a.old", "pk"},
      {"dir/.hidden", ".hidden", ".hidden", std::nullopt},
      {"x/.pk", ".pk", ".pk", std::nullopt},
      {"plain", "plain", "plain", std::nullopt},
      {"trailing.", "trailing.", "trailing", ""},
      {"a/..", "..", "..", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(file_name(c.path), c.name) << c.path;
    const auto parts = split_file_name(c.name);
    EXPECT_EQ(parts.stem, c.stem) << c.path;
    EXPECT_EQ(parts.extension, c.extension) << c.path;
  }
}

TEST(Files, SplitLines) {
  using V = std::vector<std::string_view>;
  EXPECT_EQ(split_lines(""), V{});
  EXPECT_EQ(split_lines("a\nb"), (V{"a", "b"}));
  EXPECT_EQ(split_lines("a\r\nb\r\n"), (V{"a", "b"}));
  EXPECT_EQ(split_lines("a\n\nb\n"), (V{"a", "", "b"}));
  EXPECT_EQ(split_lines("a\rb\n"), (V{"a\rb"}));
}

TEST(Files, ReadListAndWriteAtomically) {
  test_support::TempDir dir;
  dir.write("b.txt", "bee");
  dir.write("a.txt", "ay");
  dir.mkdir("c");
  dir.write("B.txt", "capital");
  const auto listing = list_directory(dir.path());
  ASSERT_TRUE(listing.has_value());
  std::vector<std::string> names;
  for (const auto& e : *listing) names.push_back(e.name + (e.is_directory ? "/" : ""));
  EXPECT_EQ(names, (std::vector<std::string>{"B.txt", "a.txt", "b.txt", "c/"}));

  EXPECT_EQ(read_file(dir.path() + "/a.txt").value(), "ay");
  const auto missing = read_file(dir.path() + "/none");
  ASSERT_FALSE(missing.has_value());
  EXPECT_EQ(missing.error().kind, FileErrorKind::open);
  EXPECT_EQ(missing.error().text, "No such file or directory");

  const std::string target = dir.path() + "/settings";
  ASSERT_TRUE(write_file_atomically(target, "one").has_value());
  ASSERT_TRUE(write_file_atomically(target, "two").has_value());
  EXPECT_EQ(read_file(target).value(), "two");
  // No temporary file is left behind.
  EXPECT_EQ(list_directory(dir.path())->size(), 5u);
  // A write into a missing directory fails and reports it.
  EXPECT_FALSE(write_file_atomically(dir.path() + "/none/x", "x").has_value());
}

}  // namespace
}  // namespace quillon

namespace quillon {
namespace {

TEST(Files, ANamedPipeWithoutWriterReadsAsEmpty) {
  test_support::TempDir dir;
  const std::string fifo = dir.path() + "/story.pk";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const auto bytes = read_file(fifo);
  ASSERT_TRUE(bytes.has_value());
  EXPECT_EQ(*bytes, "");
}

}  // namespace
}  // namespace quillon
