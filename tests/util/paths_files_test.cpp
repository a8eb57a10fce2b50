#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <optional>
#include <thread>

#include "support/fifo_writer.hpp"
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

namespace quillon {
namespace {

// Devices have no end or are not ours to read; named directly or through a link they are
// refused instead of read until memory runs out.
TEST(Files, DevicesAreRefused) {
  test_support::TempDir dir;
  const std::string link = dir.path() + "/story.pk";
  ASSERT_EQ(::symlink("/dev/zero", link.c_str()), 0);
  struct Case {
    std::string path;
    std::string_view text;
  };
  const Case cases[] = {
      {"/dev/zero", kCharacterDeviceText},
      {"/dev/urandom", kCharacterDeviceText},
      {link, kCharacterDeviceText},
      {dir.path(), "Is a directory"},
  };
  for (const auto& c : cases) {
    const auto bytes = read_file(c.path);
    ASSERT_FALSE(bytes.has_value()) << c.path;
    EXPECT_EQ(bytes.error().kind, FileErrorKind::not_a_file) << c.path;
    EXPECT_EQ(bytes.error().text, c.text) << c.path;
  }
}

// A stream is read up to the limit; a longer one fails or, when asked, is cut at the limit.
TEST(Files, AStreamIsReadUpToTheLimit) {
  constexpr std::size_t kLimit = 200000;
  struct Case {
    std::size_t written;
    OverLimit over_limit;
    std::optional<std::size_t> read;  // nothing: the read fails
  };
  const Case cases[] = {
      {kLimit - 1, OverLimit::fail, kLimit - 1},   {kLimit, OverLimit::fail, kLimit},
      {kLimit + 1, OverLimit::fail, std::nullopt}, {5 * kLimit, OverLimit::fail, std::nullopt},
      {5 * kLimit, OverLimit::truncate, kLimit},
  };
  for (const auto& c : cases) {
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    // The writer stops when the reader closes its end early.
    std::thread writer([&] {
      ::signal(SIGPIPE, SIG_IGN);
      const std::string bytes(c.written, 'x');
      std::size_t done = 0;
      while (done < bytes.size()) {
        const ssize_t n = ::write(ends[1], bytes.data() + done, bytes.size() - done);
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
      }
      ::close(ends[1]);
    });
    const auto bytes = read_file("/dev/fd/" + std::to_string(ends[0]),
                                 ReadLimit{.max_bytes = kLimit, .over_limit = c.over_limit});
    ::close(ends[0]);
    writer.join();
    if (c.read) {
      ASSERT_TRUE(bytes.has_value()) << c.written;
      EXPECT_EQ(bytes->size(), *c.read);
    } else {
      ASSERT_FALSE(bytes.has_value()) << c.written;
      EXPECT_EQ(bytes.error().kind, FileErrorKind::read);
      EXPECT_EQ(bytes.error().text, kFileTooLargeText);
    }
  }
}

// A named pipe with a writer behind it gives the same bytes as a regular file with them, a few
// MiB in pieces of whatever size the pipe hands over.
TEST(Files, AFifoReadsAsTheSameRegularFile) {
  test_support::TempDir dir;
  std::string text;
  for (std::size_t i = 0; text.size() < 3'000'000; ++i) text += std::to_string(i * i) + '\n';
  const std::string regular = dir.write("story.pk", text);
  const std::string fifo = dir.path() + "/fifo.pk";
  test_support::FifoWriter writer(fifo, text, test_support::FifoRepeat::once);
  ASSERT_TRUE(writer.ready());
  const auto from_fifo = read_file(fifo);
  const auto from_file = read_file(regular);
  ASSERT_TRUE(from_fifo.has_value());
  ASSERT_TRUE(from_file.has_value());
  EXPECT_EQ(*from_fifo, *from_file);
  EXPECT_EQ(*from_fifo, text);
}

// A writer that never stops is refused once the read passes its limit, or cut at the limit when
// asked: the reader stops there, so the writer gets no further than what the pipe holds
// beyond it.
TEST(Files, AnEndlessFifoEndsAtTheLimit) {
  constexpr std::size_t kLimit = std::size_t{1} << 20;
  for (const OverLimit over_limit : {OverLimit::fail, OverLimit::truncate}) {
    test_support::TempDir dir;
    const std::string fifo = dir.path() + "/endless";
    test_support::FifoWriter writer(fifo, "letter-speed 2\n", test_support::FifoRepeat::forever);
    ASSERT_TRUE(writer.ready());
    const auto bytes = read_file(fifo, ReadLimit{.max_bytes = kLimit, .over_limit = over_limit});
    if (over_limit == OverLimit::fail) {
      ASSERT_FALSE(bytes.has_value());
      EXPECT_EQ(bytes.error().kind, FileErrorKind::read);
      EXPECT_EQ(bytes.error().text, kFileTooLargeText);
    } else {
      ASSERT_TRUE(bytes.has_value());
      EXPECT_EQ(bytes->size(), kLimit);
    }
    EXPECT_LT(writer.written(), 4 * kLimit);
  }
}

// A regular file is read whole into a buffer sized by its length, not grown by doubling.
TEST(Files, ARegularFileIsReadByItsSize) {
  test_support::TempDir dir;
  const std::string text(3'000'001, 'y');
  const std::string path = dir.write("big.pk", text);
  const auto bytes = read_file(path);
  ASSERT_TRUE(bytes.has_value());
  EXPECT_EQ(*bytes, text);
  EXPECT_LE(bytes->capacity(), text.size() + 65536);
  EXPECT_EQ(read_file(path, ReadLimit{.max_bytes = 10, .over_limit = OverLimit::truncate}).value(),
            "yyyyyyyyyy");
  EXPECT_EQ(read_file(dir.write("empty", ""))->size(), 0u);
}

}  // namespace
}  // namespace quillon

namespace quillon {
namespace {

bool is_link(const std::string& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

// A settings file kept elsewhere and linked into place: the write replaces the file the link
// leads to (whether it exists yet or not, through a chain of links) and the link stays.
TEST(Files, WritingThroughALinkReplacesTheFileItLeadsTo) {
  test_support::TempDir dir;
  dir.mkdir("real");
  const std::string real = dir.write("real/tale.usr", "old");
  ::chmod(real.c_str(), 0640);
  const std::string link = dir.path() + "/tale.usr";
  const std::string chain = dir.path() + "/chain.usr";
  const std::string dangling = dir.path() + "/new.usr";
  ASSERT_EQ(::symlink("real/tale.usr", link.c_str()), 0);
  ASSERT_EQ(::symlink(link.c_str(), chain.c_str()), 0);
  ASSERT_EQ(::symlink("real/new.usr", dangling.c_str()), 0);

  ASSERT_TRUE(write_file_atomically(link, "one").has_value());
  EXPECT_TRUE(is_link(link));
  EXPECT_EQ(read_file(real).value(), "one");
  struct stat info {};
  ASSERT_EQ(::stat(real.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);

  ASSERT_TRUE(write_file_atomically(chain, "two").has_value());
  EXPECT_TRUE(is_link(chain));
  EXPECT_TRUE(is_link(link));
  EXPECT_EQ(read_file(real).value(), "two");

  ASSERT_TRUE(write_file_atomically(dangling, "three").has_value());
  EXPECT_TRUE(is_link(dangling));
  EXPECT_EQ(read_file(dir.path() + "/real/new.usr").value(), "three");
  // No temporary file is left in either directory.
  EXPECT_EQ(list_directory(dir.path())->size(), 4u);  // real/ and the three links
  EXPECT_EQ(list_directory(dir.path() + "/real")->size(), 2u);

  const std::string loop = dir.path() + "/loop.usr";
  ASSERT_EQ(::symlink("loop.usr", loop.c_str()), 0);
  const auto looped = write_file_atomically(loop, "x");
  ASSERT_FALSE(looped.has_value());
  EXPECT_EQ(looped.error(), "Too many levels of symbolic links");
}

// Only a regular file is replaced: a link to a device or a FIFO is refused and left alone.
TEST(Files, OnlyARegularFileIsReplaced) {
  test_support::TempDir dir;
  const std::string fifo = dir.path() + "/fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string null_link = dir.path() + "/null.usr";
  ASSERT_EQ(::symlink("/dev/null", null_link.c_str()), 0);
  struct Case {
    std::string path;
    std::string_view text;
  };
  const Case cases[] = {
      {null_link, kCharacterDeviceText}, {fifo, kNamedPipeText}, {dir.path(), "Is a directory"}};
  for (const auto& c : cases) {
    const auto written = write_file_atomically(c.path, "x");
    ASSERT_FALSE(written.has_value()) << c.path;
    EXPECT_EQ(written.error(), c.text);
  }
  struct stat info {};
  ASSERT_EQ(::stat("/dev/null", &info), 0);
  EXPECT_TRUE(S_ISCHR(info.st_mode));
  EXPECT_TRUE(is_link(null_link));
  EXPECT_EQ(list_directory(dir.path())->size(), 2u);
}

}  // namespace
}  // namespace quillon

namespace quillon {
namespace {

// Writes that refuse links leave a link, and whatever it leads to, as they were.
TEST(Files, AWriteThatRefusesLinksLeavesThemAlone) {
  test_support::TempDir dir;
  const std::string victim = dir.write("elsewhere/precious", "precious bytes");
  const std::string link = dir.path() + "/quick.sav";
  const std::string dangling = dir.path() + "/1.sav";
  ASSERT_EQ(::symlink(victim.c_str(), link.c_str()), 0);
  ASSERT_EQ(::symlink("elsewhere/new", dangling.c_str()), 0);
  for (const std::string& path : {link, dangling}) {
    const auto written = write_file_atomically(path, "save bytes", LinkHandling::refuse);
    ASSERT_FALSE(written) << path;
    EXPECT_EQ(written.error(), kSymbolicLinkText);
    EXPECT_TRUE(is_link(path)) << path;
  }
  EXPECT_EQ(read_file(victim).value(), "precious bytes");
  EXPECT_FALSE(std::filesystem::exists(dir.path() + "/elsewhere/new"));
  EXPECT_EQ(list_directory(dir.path())->size(), 3u);  // elsewhere/ and the two links
  // A regular file is replaced as ever.
  const std::string slot = dir.write("2.sav", "old");
  ASSERT_TRUE(write_file_atomically(slot, "new", LinkHandling::refuse));
  EXPECT_EQ(read_file(slot).value(), "new");
}

// Replacing a file keeps its owner, group and permission bits (the owner where the process may
// give files away, as root).
TEST(Files, AReplacedFileKeepsItsOwnerAndMode) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root may give a file away";
  test_support::TempDir dir;
  for (const LinkHandling links : {LinkHandling::follow, LinkHandling::refuse}) {
    const std::string path = dir.write("tale.usr", "old");
    ASSERT_EQ(::chown(path.c_str(), 1234, 5678), 0);
    ASSERT_EQ(::chmod(path.c_str(), 0604), 0);
    ASSERT_TRUE(write_file_atomically(path, "new", links));
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, 1234u);
    EXPECT_EQ(info.st_gid, 5678u);
    EXPECT_EQ(info.st_mode & 07777, 0604u);
    EXPECT_EQ(read_file(path).value(), "new");
  }
}

// What a write killed before its rename left beside the file is removed; the temporary file of
// a write still going on (its writer holds its lock) and files of other names are kept.
TEST(Files, AbandonedTemporariesAreRemoved) {
  test_support::TempDir dir;
  dir.write("quick.sav", "save");
  dir.write("quick.sav.tmpAb12Cd", "abandoned");
  dir.write("3.sav.tmpXyZ123", "abandoned too");
  const std::string live = dir.write("5.sav.tmpLIVE00", "being written");
  dir.write("notes.tmpABCDEF", "not a slot's");
  dir.write("quick.sav.tmpTOOLONG", "not a temporary name");
  dir.mkdir("2.sav.tmpDIRECT");
  const int writer = ::open(live.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(writer, 0);
  ASSERT_EQ(::flock(writer, LOCK_EX), 0);
  const std::vector<std::string> slots = {"quick.sav", "2.sav", "3.sav", "5.sav"};
  remove_abandoned_temporaries(dir.path(), slots);
  ::close(writer);
  const auto listing = list_directory(dir.path());
  ASSERT_TRUE(listing);
  std::vector<std::string> names;
  for (const auto& entry : *listing) names.push_back(entry.name);
  EXPECT_EQ(names,
            (std::vector<std::string>{"2.sav.tmpDIRECT", "5.sav.tmpLIVE00", "notes.tmpABCDEF",
                                      "quick.sav", "quick.sav.tmpTOOLONG"}));
  // Its writer gone, the last one goes too.
  remove_abandoned_temporaries(dir.path(), slots);
  EXPECT_FALSE(std::filesystem::exists(live));
}

}  // namespace
}  // namespace quillon
