/*
 * Tests save_game and load_game on real files in temporary directories, with ordered, Petri and
 * multilinear engines. A save file is the engine's own record followed directly by the player
 * state: one tag byte and, for a reading record, an event number of 4 or 8 bytes and an 8-byte
 * block number. The tests spell out the expected bytes themselves, so a writer and a reader that
 * agree on a wrong format still fail. Small builders put each engine into a known state, and
 * messages are gathered in a CollectedDiagnostics and compared whole. The SaveFile tests also
 * check what a refused save leaves on disk; the LoadFile tests feed in damaged or odd files.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "player/state/save_file.hpp"
#include "story/multilinear/description_file.hpp"
#include "story/multilinear/multilinear_story.hpp"
#include "story/ordered_story.hpp"
#include "story/petri/net_file.hpp"
#include "story/petri/petri_story.hpp"
#include "support/little_endian.hpp"
#include "support/temp_dir.hpp"
#include "util/files.hpp"

namespace quillon {
namespace {

using test_support::le32;
using test_support::le32_words;
using test_support::le64;

using Lines = std::vector<std::string>;

// Built by count and not from a C string, so byte(0) is one NUL byte and not an empty string.
std::string byte(unsigned char b) {
  return std::string(1, static_cast<char>(b));
}

// A failed read is recorded as a test failure but does not stop the caller, which then compares
// against an empty string.
std::string file_bytes(const std::string& path) {
  auto bytes = read_file(path);
  EXPECT_TRUE(bytes.has_value()) << path;
  return bytes.value_or("");
}

// Callers compare the whole list with names in sorted order, so a stray file in the directory
// fails them as surely as a missing one.
std::vector<std::string> names_in(const std::string& dir) {
  std::vector<std::string> names;
  const auto listing = list_directory(dir);
  EXPECT_TRUE(listing.has_value()) << dir;
  // EXPECT_TRUE does not leave the function, so a failed listing must return before it is
  // dereferenced.
  if (!listing) return names;
  for (const DirEntry& entry : *listing) names.push_back(entry.name);
  return names;
}

// Collects the engine's record in memory. That is the first part of a save file, without the
// player state that follows it.
template <typename E>
std::string record_of(const E& engine) {
  BufferSink sink;
  EXPECT_TRUE(engine.write_record(sink));
  return sink.bytes;
}

// Five dialogs, the first two read.
OrderedStory ordered_story() {
  // Events are called in order from 0, so the position ends at 2 and the whole record is le64(2).
  OrderedStory story(5);
  story.call_event(0);
  story.call_event(1);
  return story;
}

// Three places, p0 holding one token. 0: p0 -> p1, 1: p1 -> p2, 2: p0 -> p2.
PetriNetStory fresh_petri_story() {
  // Three places holding 1, 0 and 0 tokens, then three transitions of four words. Each lists its
  // output places before its input places, both with a count in front: 1 1 1 0 is one output, p1,
  // and one input, p0.
  std::string words;
  for (std::uint32_t w : {3, 1, 0, 0, 3, 1, 1, 1, 0, 1, 2, 1, 1, 1, 2, 1, 0}) words += le32(w);
  auto net = parse_net_file(words);
  EXPECT_TRUE(net.has_value());
  // If the parse failed, value() throws here, so no story is built on a missing net.
  return PetriNetStory(std::make_shared<const PetriNet>(std::move(net).value()));
}
PetriNetStory petri_story() {
  // Calling 0 moves the only token from p0 to p1. The record then holds the number of transitions
  // and a call count for each: 3, then 1, 0, 0.
  PetriNetStory story = fresh_petri_story();
  story.call_event(0);
  return story;
}

// door: "" closed open; light: "" on; mood: "".
MultilinearStory fresh_door_story() {
  auto d = std::make_shared<MultilinearDescription>();
  // A value is saved as its number within its aspect, with "" as 0. For door, closed is 1 and open
  // is 2.
  const auto parsed = parse_description(
      "# Enter\ndoor: > closed\n# Open\ndoor: closed > open\n# Light\nlight: > on\n\nlight: on > \n"
      "# Calm\nmood:\n",
      "f.mld", {}, *d);
  EXPECT_TRUE(parsed);
  return MultilinearStory(std::move(d));
}
MultilinearStory door_story() {
  // Events 0 and 1 take door from "" to closed to open and leave light and mood at "", so the
  // record is the aspect count 3 and the values 2, 0, 0.
  MultilinearStory story = fresh_door_story();
  story.call_event(0);
  story.call_event(1);
  return story;
}

// An engine whose record cannot be written.
struct UnwritableStory {
  static constexpr EventWidth kEventWidth = EventWidth::eight_bytes;
  std::vector<EventId> callable_events() const { return {}; }
  std::vector<EventId> revertable_events() const { return {}; }
  void call_event(EventId) {}
  void revert_event(EventId) {}
  std::expected<void, WriteError> write_record(ByteSink&) const {
    // This text must come out at the end of the "Failed to write simulation: " message.
    return std::unexpected(WriteError{"disk on fire"});
  }
  // Present to meet the StoryEngine concept; no test here loads this engine.
  ReadRecordResult<UnwritableStory> read_record(ByteSource&) const { return UnwritableStory{}; }
  std::vector<AspectValue> aspect_values() const { return {}; }
};
static_assert(StoryEngine<UnwritableStory>);

// One player state with the bytes expected after the engine's record. Only a ReadingRecord carries
// an event, so the two forms differ for it alone.
struct RecordCase {
  PlayerStateRecord record;
  std::string four;   // its bytes with 4-byte events
  std::string eight;  // its bytes with 8-byte events
};
// The last case has a different value in each byte of its numbers, so a wrong byte order shows.
// Its strings give their length, 1 + 4 + 8 = 13 and 1 + 8 + 8 = 17, because the second holds NUL
// bytes at which a plain C string would end. Its event is far outside the small stories used here:
// saving and loading do not check it against the engine.
const RecordCase kRecords[] = {
    {TitleRecord{}, byte(0), byte(0)},
    {EndingRecord{}, byte(1), byte(1)},
    {ForwardChoiceRecord{}, byte(2), byte(2)},
    {BackwardChoiceRecord{}, byte(3), byte(3)},
    {ReadingRecord{.event = 2, .block = 7}, byte(4) + le32(2) + le64(7),
     byte(4) + le64(2) + le64(7)},
    {ReadingRecord{.event = 0x01020304, .block = 0x1122334455667788},
     std::string("\x04\x04\x03\x02\x01\x88\x77\x66\x55\x44\x33\x22\x11", 13),
     std::string("\x04\x04\x03\x02\x01\x00\x00\x00\x00\x88\x77\x66\x55\x44\x33\x22\x11", 17)},
};

// Saves every record with `engine` into a fresh directory, checks the file byte for byte, and
// loads it back into `fresh`.
template <typename E>
void check_saves(const char* kind, const E& engine, const E& fresh, EventWidth width,
                 const std::string& simulation) {
  // One directory and one path serve all the records, so from the second record on each save
  // replaces an existing file.
  test_support::TempDir dir;
  for (const RecordCase& c : kRecords) {
    SCOPED_TRACE(::testing::Message() << kind << " tag " << c.record.index());
    const std::string path = dir.path() + "/quick.sav";
    CollectedDiagnostics diagnostics;
    // A failed ASSERT leaves only this function; the calling test goes on to its next engine.
    ASSERT_TRUE(save_game(path, engine, c.record, width, diagnostics));
    EXPECT_EQ(diagnostics.lines, Lines{});
    EXPECT_EQ(file_bytes(path), simulation + (width == EventWidth::four_bytes ? c.four : c.eight));
    EXPECT_EQ(names_in(dir.path()), Lines{"quick.sav"});  // no temporary file left

    // The load starts from an engine in which nothing has been called, so the state found
    // afterwards can only come from the file.
    auto loaded = load_game(path, fresh, width, diagnostics);
    EXPECT_EQ(diagnostics.lines, Lines{});
    ASSERT_TRUE(loaded.has_value());
    EXPECT_EQ(loaded->record, c.record);
    EXPECT_EQ(record_of(loaded->engine), simulation);
    // An equal record is not enough: what can be called and reverted next must also match the
    // engine that was saved.
    EXPECT_EQ(loaded->engine.callable_events(), engine.callable_events());
    EXPECT_EQ(loaded->engine.revertable_events(), engine.revertable_events());
  }
}

// The three engine records differ in shape. An ordered story is a bare 8-byte position; the other
// two begin with a 4-byte count, followed by 8 bytes for each transition or aspect.
TEST(SaveFile, EveryRecordOfEveryKindByteForByte) {
  check_saves("ordered", ordered_story(), OrderedStory(5), EventWidth::eight_bytes, le64(2));
  check_saves("petri", petri_story(), fresh_petri_story(), EventWidth::four_bytes,
              le32(3) + le64(1) + le64(0) + le64(0));
  check_saves("multilinear", door_story(), fresh_door_story(), EventWidth::eight_bytes,
              le32(3) + le64(2) + le64(0) + le64(0));
}

TEST(SaveFile, RecordsThatCannotBeWritten) {
  test_support::TempDir dir;
  const std::string path = dir.path() + "/quick.sav";
  CollectedDiagnostics diagnostics;
  EXPECT_FALSE(
      save_game(path, UnwritableStory{}, TitleRecord{}, EventWidth::eight_bytes, diagnostics));
  // A transition number never exceeds 32 bits; the record refuses rather than cut it.
  EXPECT_FALSE(save_game(path, petri_story(), ReadingRecord{.event = 1ull << 32, .block = 0},
                         EventWidth::four_bytes, diagnostics));
  // 1 << 32 is the smallest number that needs more than 32 bits. Its low 32 bits are all 0, so a
  // cut number would name event 0, which exists. Both saves report into the same collector, so the
  // lines stand in call order.
  EXPECT_EQ(diagnostics.lines,
            (Lines{"Failed to write simulation: disk on fire",
                   "Failed to write state: event 4294967296 does not fit in 32 bits"}));
  // Neither the slot file nor a temporary file may remain after a refused save.
  EXPECT_EQ(names_in(dir.path()), Lines{});
}

TEST(SaveFile, SaveCreatesMissingDirectories) {
  test_support::TempDir dir;
  const std::string path = dir.path() + "/story/saves/deep/3.sav";
  CollectedDiagnostics diagnostics;
  // The mask is fixed so that the modes checked below do not depend on the environment. It belongs
  // to the whole process, so the result is kept in a variable and the old mask put back before an
  // ASSERT can leave the test.
  const mode_t mask = ::umask(022);
  const bool saved =
      save_game(path, ordered_story(), EndingRecord{}, EventWidth::eight_bytes, diagnostics);
  ::umask(mask);
  ASSERT_TRUE(saved);
  EXPECT_EQ(diagnostics.lines, Lines{});
  EXPECT_EQ(file_bytes(path), le64(2) + byte(1));
  struct stat info {};
  ASSERT_EQ(::stat((dir.path() + "/story/saves").c_str(), &info), 0);
  // 0777 without the mask's 022 is 0755.
  EXPECT_EQ(info.st_mode & 0777, 0755u);
  ASSERT_EQ(::stat(path.c_str(), &info), 0);
  // 0666 without 022 is 0644, the mode of any ordinary new file and not the 0600 of a private
  // temporary one.
  EXPECT_EQ(info.st_mode & 0777, 0644u);

  // A file where a directory should be.
  const std::string blocker = dir.write("blocker", "keep");
  EXPECT_FALSE(save_game(blocker + "/saves/quick.sav", ordered_story(), TitleRecord{},
                         EventWidth::eight_bytes, diagnostics));
  // The successful save above added no line, so this is the only one.
  EXPECT_EQ(diagnostics.lines, Lines{"Failed to create save directory: Not a directory"});
  EXPECT_EQ(file_bytes(blocker), "keep");
}

TEST(SaveFile, AFailedSaveLeavesThePreviousFileIntact) {
  if (::geteuid() == 0) GTEST_SKIP() << "permissions do not bind root";
  test_support::TempDir dir;
  // A valid save that differs from what the new one would write, le64(2) + byte(0), and is longer.
  // Both a replaced file and one partly overwritten in place would show.
  const std::string old_bytes = le64(1) + byte(0) + "trailing";

  {  // the slot file is read-only, its directory writable
    // Renaming a new file over this one needs write permission on the directory only and would
    // succeed, so the refusal has to come from a check of the slot file itself.
    const std::string path = dir.write("open/quick.sav", old_bytes);
    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
    CollectedDiagnostics diagnostics;
    EXPECT_FALSE(
        save_game(path, ordered_story(), TitleRecord{}, EventWidth::eight_bytes, diagnostics));
    EXPECT_EQ(diagnostics.lines, Lines{"Failed to create file: Permission denied"});
    EXPECT_EQ(file_bytes(path), old_bytes);
    EXPECT_EQ(names_in(dir.path() + "/open"), Lines{"quick.sav"});
  }
  {  // the directory is read-only
    const std::string path = dir.write("locked/5.sav", old_bytes);
    const std::string locked = dir.path() + "/locked";
    // Without write permission no entry can be added, not even a temporary file. The mode is put
    // back at the end of the block so that the directory's contents can be removed again.
    ASSERT_EQ(::chmod(locked.c_str(), 0555), 0);
    CollectedDiagnostics diagnostics;
    EXPECT_FALSE(
        save_game(path, ordered_story(), TitleRecord{}, EventWidth::eight_bytes, diagnostics));
    EXPECT_EQ(diagnostics.lines, Lines{"Failed to create file: Permission denied"});
    EXPECT_EQ(file_bytes(path), old_bytes);
    EXPECT_EQ(names_in(locked), Lines{"5.sav"});
    ::chmod(locked.c_str(), 0755);
  }
  {  // a directory stands where the slot file belongs
    // The directory is not empty, so the check on the file inside shows that nothing was cleared
    // away to make room.
    const std::string path = dir.mkdir("taken/quick.sav");
    dir.write("taken/quick.sav/inside", "x");
    CollectedDiagnostics diagnostics;
    EXPECT_FALSE(
        save_game(path, ordered_story(), TitleRecord{}, EventWidth::eight_bytes, diagnostics));
    EXPECT_EQ(diagnostics.lines, Lines{"Failed to create file: Is a directory"});
    EXPECT_EQ(names_in(dir.path() + "/taken"), Lines{"quick.sav"});
    EXPECT_EQ(file_bytes(path + "/inside"), "x");
  }
}

TEST(SaveFile, OverwritingKeepsThePermissionBits) {
  test_support::TempDir dir;
  const std::string path = dir.write("2.sav", "old");
  // 0640 is neither the usual 0644 of a new file nor the 0600 of a private temporary one, so it
  // can only survive if the save carries it over.
  ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
  CollectedDiagnostics diagnostics;
  ASSERT_TRUE(
      save_game(path, ordered_story(), TitleRecord{}, EventWidth::eight_bytes, diagnostics));
  EXPECT_EQ(file_bytes(path), le64(2) + byte(0));
  struct stat info {};
  ASSERT_EQ(::stat(path.c_str(), &info), 0);
  // The wider mask takes in the set-user-ID, set-group-ID and sticky bits, which must stay clear.
  EXPECT_EQ(info.st_mode & 07777, 0640u);
}

// A slot is written only as a regular file of its own: a link, a pipe or a directory in its
// place is refused with the save's message and left as it was, and so is what a link leads to.
TEST(SaveFile, ASlotThatIsNotARegularFileIsLeftAlone) {
  test_support::TempDir dir;
  const std::string victim = dir.write("elsewhere/settings.conf", "the reader's own file\n");
  dir.mkdir("saves");
  ASSERT_EQ(::symlink(victim.c_str(), (dir.path() + "/saves/quick.sav").c_str()), 0);
  // The target is relative to saves/ and does not exist. A save that followed the link would
  // create elsewhere/new, which the listing of elsewhere below would show.
  ASSERT_EQ(::symlink("../elsewhere/new", (dir.path() + "/saves/1.sav").c_str()), 0);
  // Opening a pipe for writing blocks while it has no reader, so a save that simply opened the
  // slot would hang here and not fail.
  ASSERT_EQ(::mkfifo((dir.path() + "/saves/2.sav").c_str(), 0600), 0);
  dir.mkdir("saves/3.sav");
  const struct {
    const char* slot;
    const char* message;
  } cases[] = {
      {"quick.sav", "Failed to create file: Is a symbolic link"},
      {"1.sav", "Failed to create file: Is a symbolic link"},
      {"2.sav", "Failed to create file: Is a named pipe"},
      {"3.sav", "Failed to create file: Is a directory"},
  };
  for (const auto& c : cases) {
    CollectedDiagnostics diagnostics;
    EXPECT_FALSE(save_game(dir.path() + "/saves/" + c.slot, ordered_story(), TitleRecord{},
                           EventWidth::eight_bytes, diagnostics));
    EXPECT_EQ(diagnostics.lines, Lines{c.message}) << c.slot;
  }
  EXPECT_EQ(file_bytes(victim), "the reader's own file\n");
  EXPECT_EQ(names_in(dir.path() + "/elsewhere"), Lines{"settings.conf"});
  EXPECT_EQ(names_in(dir.path() + "/saves"), (Lines{"1.sav", "2.sav", "3.sav", "quick.sav"}));
  // The listing gives names only and could not tell the link from a regular file put in its place;
  // is_symlink looks at the entry itself.
  EXPECT_TRUE(std::filesystem::is_symlink(dir.path() + "/saves/quick.sav"));
}

// The temporary files of saves killed before they ended go at the next save into the
// directory, whichever slot it writes.
TEST(SaveFile, ASaveRemovesTheTemporaryFilesOfKilledSaves) {
  test_support::TempDir dir;
  // A temporary name is the slot's file name, ".tmp" and six more characters. The save below
  // writes slot 4, so neither leftover belongs to the slot being written.
  dir.write("saves/quick.sav.tmpk1LLed", "half a save");
  dir.write("saves/7.sav.tmp0Rphan", "another");
  // Has the same ending, but what stands before it is no slot file name, so it must stay.
  dir.write("saves/journal.txt.tmpABCDEF", "not a slot's");
  CollectedDiagnostics diagnostics;
  ASSERT_TRUE(save_game(dir.path() + "/saves/4.sav", ordered_story(), TitleRecord{},
                        EventWidth::eight_bytes, diagnostics));
  EXPECT_EQ(diagnostics.lines, Lines{});
  EXPECT_EQ(names_in(dir.path() + "/saves"), (Lines{"4.sav", "journal.txt.tmpABCDEF"}));
}

// A save directory that is a link to nowhere is named as such, not as "File exists".
TEST(SaveFile, ASaveDirectoryThatIsADanglingLinkIsReportedAsOne) {
  test_support::TempDir dir;
  const std::string saves = dir.path() + "/saves";
  const std::string story = dir.mkdir("story");
  // Here the save directory itself is the link. In the second case the link is a directory further
  // up, with another missing one below it.
  ASSERT_EQ(::symlink("/nonexistent/quillon-saves", saves.c_str()), 0);
  ASSERT_EQ(::symlink("missing", (story + "/link").c_str()), 0);
  const struct {
    std::string slot;
    std::string message;
  } cases[] = {
      {saves + "/quick.sav", "Failed to create save directory: " + saves +
                                 " is a symbolic link to /nonexistent/quillon-saves, which does "
                                 "not exist"},
      {story + "/link/deeper/quick.sav",
       "Failed to create save directory: " + story +
           "/link is a symbolic link to missing, which does not exist"},
  };
  for (const auto& c : cases) {
    CollectedDiagnostics diagnostics;
    EXPECT_FALSE(
        save_game(c.slot, ordered_story(), TitleRecord{}, EventWidth::eight_bytes, diagnostics));
    // The message names the link and not the whole directory asked for, and gives the target as
    // stored in the link: "missing", with no path added.
    EXPECT_EQ(diagnostics.lines, Lines{c.message});
  }
  // Neither the link's target nor the directory below it was created.
  EXPECT_EQ(names_in(story), Lines{"link"});
}

TEST(LoadFile, HandMadeFiles) {
  struct Case {
    const char* what;
    std::string bytes;
    Lines messages;
    std::optional<std::uint64_t> position;  // the restored story's, none when not restored
    // None while position is set means that the engine was read but the player state after it was
    // not. load_game still returns the engine then, with an empty record; only an unreadable
    // engine record makes the whole load fail.
    std::optional<PlayerStateRecord> record;
  };
  const std::string invalid = "Failed to read state: Invalid state";
  const std::string short_state = "Failed to read state: failed to fill whole buffer";
  const std::string short_story = "Failed to read simulation: failed to fill whole buffer";
  // Events are 8 bytes wide here, so le32(1) is only half of one. Numbers that are merely out of
  // range pass: position 40 in a story of five dialogs and block 999 are returned as they stand.
  // An unknown tag or a short file gives a message.
  const Case cases[] = {
      {"a block past the end is kept",
       le64(3) + byte(4) + le64(1) + le64(999),
       {},
       3,
       ReadingRecord{.event = 1, .block = 999}},
      {"trailing bytes are ignored", le64(3) + byte(1) + "more", {}, 3, EndingRecord{}},
      {"a position past the last dialog", le64(40) + byte(2), {}, 40, ForwardChoiceRecord{}},
      {"tag 5", le64(3) + byte(5), {invalid}, 3, std::nullopt},
      {"tag 255", le64(3) + byte(255), {invalid}, 3, std::nullopt},
      {"no tag", le64(3), {short_state}, 3, std::nullopt},
      {"ends inside the event", le64(3) + byte(4) + le32(1), {short_state}, 3, std::nullopt},
      {"ends inside the block",
       le64(3) + byte(4) + le64(1) + "\x01\x02",
       {short_state},
       3,
       std::nullopt},
      {"ends inside the story state",
       le64(3).substr(0, 5),
       {short_story},
       std::nullopt,
       std::nullopt},
      {"empty", "", {short_story}, std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test_support::TempDir dir;
    const std::string path = dir.write("quick.sav", c.bytes);
    // Position 2 is in none of the files, so a load that changed this engine, or handed back its
    // state, would be noticed.
    const OrderedStory current = ordered_story();
    CollectedDiagnostics diagnostics;
    auto loaded = load_game(path, current, EventWidth::eight_bytes, diagnostics);
    EXPECT_EQ(diagnostics.lines, c.messages);
    EXPECT_EQ(current.position(), 2u);  // the engine it was called on is untouched
    ASSERT_EQ(loaded.has_value(), c.position.has_value());
    if (!loaded) continue;
    EXPECT_EQ(loaded->engine.position(), *c.position);
    EXPECT_EQ(loaded->record, c.record);
  }
}

TEST(LoadFile, RecordsTheEngineRefuses) {
  test_support::TempDir dir;
  CollectedDiagnostics diagnostics;
  // One call count more than the net has transitions.
  const std::string too_many =
      dir.write("petri.sav", le32(4) + le64(1) + le64(0) + le64(0) + le64(0) + byte(0));
  // The record itself is complete and can be read; the engine turns it down because the net has 3
  // transitions. That is why the message speaks of reloading and not of reading.
  EXPECT_FALSE(load_game(too_many, petri_story(), EventWidth::four_bytes, diagnostics));
  // Two aspect values for a story of three aspects.
  const std::string too_few = dir.write("door.sav", le32(2) + le64(1) + le64(0) + byte(0));
  // Unlike missing call counts in a Petri record, missing aspect values are not filled in.
  EXPECT_FALSE(load_game(too_few, door_story(), EventWidth::eight_bytes, diagnostics));
  // A count the file cannot hold is a short read, whatever it claims.
  const std::string huge = dir.write("huge.sav", le32(0xffffffff) + le64(1) + byte(0));
  // Room for 4294967295 counts of 8 bytes would be about 32 GiB, so the claimed count must not be
  // trusted before the bytes are there.
  EXPECT_FALSE(load_game(huge, petri_story(), EventWidth::four_bytes, diagnostics));
  EXPECT_EQ(diagnostics.lines, (Lines{"Failed to reload simulation", "Failed to reload simulation",
                                      "Failed to read simulation: failed to fill whole buffer"}));

  // Fewer call counts than transitions: the rest are 0. The event is read in 4 bytes.
  const std::string short_net =
      dir.write("short.sav", le32(1) + le64(1) + byte(4) + le32(1) + le64(0));
  auto loaded = load_game(short_net, fresh_petri_story(), EventWidth::four_bytes, diagnostics);
  ASSERT_TRUE(loaded.has_value());
  // Written again, the record has its full length: the one count from the file and two zeros.
  EXPECT_EQ(record_of(loaded->engine), le32(3) + le64(1) + le64(0) + le64(0));
  EXPECT_EQ(loaded->record, (PlayerStateRecord{ReadingRecord{.event = 1, .block = 0}}));
  // Still the three lines of the refused loads; filling in counts gives no message.
  EXPECT_EQ(diagnostics.lines.size(), 3u);
}

TEST(LoadFile, FilesThatCannotBeOpened) {
  test_support::TempDir dir;
  // On Linux a directory can be opened for reading and only the read fails, yet the user must see
  // the same kind of message as for a missing file.
  dir.mkdir("saves/quick.sav");
  CollectedDiagnostics diagnostics;
  EXPECT_FALSE(load_game(dir.path() + "/saves/1.sav", ordered_story(), EventWidth::eight_bytes,
                         diagnostics));
  EXPECT_FALSE(load_game(dir.path() + "/saves/quick.sav", ordered_story(), EventWidth::eight_bytes,
                         diagnostics));
  EXPECT_EQ(diagnostics.lines, (Lines{"Failed to open file: No such file or directory",
                                      "Failed to open file: Is a directory"}));
}

TEST(LoadFile, ReadsNoMoreThanTheCap) {
  // A Petri record claiming more counts than the cap holds, padded past the cap: reading stops
  // at the cap and the record comes up short.
  test_support::TempDir dir;
  // The claimed counts need 8 * 16 + 4 = 132 bytes more than the cap, give or take rounding, and
  // the padding of 4096 supplies them. The file is therefore long enough, and only the cap can
  // make the read short. Read in full, the record would fail with "Failed to reload simulation",
  // as it has more counts than the net has transitions.
  const std::uint32_t claimed = kMaxSaveFileBytes / 8 + 16;
  std::string bytes = le32(claimed) + std::string(kMaxSaveFileBytes + 4096, '\0');
  const std::string path = dir.write("big.sav", bytes);
  bytes.clear();
  CollectedDiagnostics diagnostics;
  EXPECT_FALSE(load_game(path, petri_story(), EventWidth::four_bytes, diagnostics));
  EXPECT_EQ(diagnostics.lines, Lines{"Failed to read simulation: failed to fill whole buffer"});
}

}  // namespace
}  // namespace quillon
