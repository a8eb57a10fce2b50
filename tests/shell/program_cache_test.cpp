// The program cache's file: what it gives back, what it refuses (another key, a file cut short,
// damaged or of random bytes), where the folder is, and writes that cannot happen.
#include "shell/program_cache.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <random>
#include <string>

#include "support/temp_dir.hpp"
#include "util/files.hpp"

namespace quillon {
namespace {

// Shared by the tests below as the right key; the wrong keys differ from it by a single digit, an
// added space or a missing last character.
const std::string kKey = "Vendor\nRenderer 1.0\nOpenGL ES 3.2 Driver 23.1\n#version 300 es ...";
// The length is given because the second byte is zero: built from the literal alone, the string
// would end after one byte. The 30 counts three escaped bytes and 27 characters of text.
const ProgramBinary kBinary{0x8741, std::string("\x01\x00\xff binary of a linked program", 30)};

TEST(ProgramFileTest, GivesBackWhatWasStoredUnderTheSameKeyOnly) {
  const std::string file = encode_program_file(kKey, kBinary);
  EXPECT_EQ(decode_program_file(file, kKey), kBinary);
  const struct {
    const char* what;
    std::string key;
  } others[] = {
      {"another driver version",
       "Vendor\nRenderer 1.0\nOpenGL ES 3.2 Driver 23.2\n#version 300 es ..."},
      {"changed sources", kKey + " "},
      {"a key that is a prefix", kKey.substr(0, kKey.size() - 1)},
      {"no key", ""},
  };
  for (const auto& other : others) {
    EXPECT_EQ(decode_program_file(file, other.key), std::nullopt) << other.what;
  }
}

TEST(ProgramFileTest, RefusesAFileCutShortOrDamaged) {
  const std::string file = encode_program_file(kKey, kBinary);
  // Every length short of the whole file: in the header, the key, the binary, the checksum.
  for (std::size_t length = 0; length < file.size(); ++length) {
    // Length 0 is the empty file, and the loop stops one byte short of the whole, which would
    // decode.
    EXPECT_EQ(decode_program_file(file.substr(0, length), kKey), std::nullopt) << length;
  }
  EXPECT_EQ(decode_program_file(file + '\0', kKey), std::nullopt) << "a byte more";
  // Any one bit changed anywhere, lengths and checksum included.
  for (std::size_t at = 0; at < file.size(); ++at) {
    // The lowest and the highest bit of each byte, flipped by XOR with 1 and 128.
    for (const int bit : {0, 7}) {
      // A fresh copy each time, so that exactly one bit differs from the good file.
      std::string damaged = file;
      damaged[at] = static_cast<char>(damaged[at] ^ (1 << bit));
      EXPECT_EQ(decode_program_file(damaged, kKey), std::nullopt) << at << " bit " << bit;
    }
  }
}

TEST(ProgramFileTest, RefusesRandomBytesAndBinariesWithoutBytes) {
  // The fixed seed gives the same bytes on every run, so a failure can be repeated.
  std::mt19937 random(29);
  for (const std::size_t size : {0u, 7u, 28u, 29u, 200u, 4096u}) {
    std::string bytes(size, '\0');
    for (char& c : bytes) c = static_cast<char>(random());
    EXPECT_EQ(decode_program_file(bytes, kKey), std::nullopt) << size;
    // Random bytes behind a right beginning.
    const std::string file = encode_program_file(kKey, kBinary);
    // Keeps the first 8 bytes of a good file, so the refusal can't rest on a wrong beginning. At
    // size 0 those 8 bytes stand alone.
    EXPECT_EQ(decode_program_file(file.substr(0, 8) + bytes, kKey), std::nullopt) << size;
  }
  // Encoding accepts an empty binary, but decoding gives nothing back, so a caller never receives
  // a program without bytes.
  EXPECT_EQ(decode_program_file(encode_program_file(kKey, ProgramBinary{1, ""}), kKey),
            std::nullopt);
}

TEST(ProgramCacheFolderTest, FollowsTheCacheHomeElseTheHome) {
  // An absolute cache home wins, and its trailing slash is not doubled. An empty or relative one
  // counts as unset and falls back to the home, which must itself be absolute or there is no
  // folder.
  const struct {
    std::optional<std::string_view> xdg_cache_home, home;
    std::optional<std::string> folder;
  } cases[] = {
      {"/c", "/h", "/c/quillon"},
      {"/c/", "/h", "/c/quillon"},
      {std::nullopt, "/h", "/h/.cache/quillon"},
      {"", "/h", "/h/.cache/quillon"},
      {"relative", "/h", "/h/.cache/quillon"},
      {std::nullopt, "relative", std::nullopt},
      {std::nullopt, std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(program_cache_folder(c.xdg_cache_home, c.home), c.folder)
        << c.xdg_cache_home.value_or("(unset)") << " " << c.home.value_or("(unset)");
  }
}

TEST(ProgramCacheTest, StoresInAFolderItMakesAndReplacesWhatWasThere) {
  test_support::TempDir dir;
  // Neither "cache" nor "quillon" exists yet, so the first store has to make both levels.
  const ProgramCache cache(dir.path() + "/cache/quillon");
  EXPECT_EQ(cache.load(kKey), std::nullopt) << "nothing stored yet";
  cache.store(kKey, kBinary);
  EXPECT_EQ(cache.load(kKey), kBinary);
  EXPECT_EQ(cache.load("another key"), std::nullopt);
  const ProgramBinary newer{7, "newer"};
  // The second key takes the place of the first in the same file, so the load of kKey below finds
  // nothing.
  cache.store("another key", newer);
  EXPECT_EQ(cache.load("another key"), newer);
  EXPECT_EQ(cache.load(kKey), std::nullopt) << "one program per file";
}

TEST(ProgramCacheTest, AFolderThatCannotBeWrittenIsNoCache) {
  test_support::TempDir dir;
  // A file where the folder would be, and a folder under it.
  const std::string file = dir.write("cache", "not a folder");
  // The first path is the file itself, the second would need that file to be a folder.
  for (const std::string& folder : {file, file + "/quillon"}) {
    const ProgramCache cache(folder);
    cache.store(kKey, kBinary);
    EXPECT_EQ(cache.load(kKey), std::nullopt) << folder;
  }
  // The failed stores must leave the file as it was. A failed read becomes an empty string, which
  // fails the comparison too.
  EXPECT_EQ(read_file(file).value_or(""), "not a folder");
}

}  // namespace
}  // namespace quillon
