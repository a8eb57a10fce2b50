// Save files: the engine's record followed by the player's record, written to a slot's file and
// read back. Failures are reported here, one line each, and the caller only learns whether the
// save happened or what a load restored.
//
// A save never destroys the file it replaces: the bytes are assembled in memory, written to a
// temporary file beside the slot, flushed to disk and renamed over the slot only when all of
// them are there.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>

#include "player/state/player_state_record.hpp"
#include "story/story_engine.hpp"
#include "util/diagnostics.hpp"

namespace quillon {

// A save file is outside input: a load reads at most this many bytes of it (far more than the
// largest record a story can write), and what lies beyond is ignored like any trailing bytes.
inline constexpr std::size_t kMaxSaveFileBytes = std::size_t{64} << 20;

// What a load restored: the engine read from the file, and the player's record, absent when it
// could not be read (its error has been reported; the story is restored all the same).
template <StoryEngine E>
struct LoadedGame {
  E engine;
  std::optional<PlayerStateRecord> record;
};

// Nothing when nothing could be restored (the failure has been reported).
template <StoryEngine E>
using LoadResult = std::optional<LoadedGame<E>>;

// The steps of save_game and load_game that do not depend on the story kind. Each reports its
// own failure.
//
// Creates the missing directories above `path` (0777 less the umask): "Failed to create save
// directory: {}".
bool create_save_directory(const std::string& path, Diagnostics& diagnostics);
// Replaces the file at `path` by `bytes` as a whole, or leaves it untouched: "Failed to create
// file: {}". A file the user may not write is not replaced.
bool write_save_file(const std::string& path, std::string_view bytes, Diagnostics& diagnostics);
// The first kMaxSaveFileBytes bytes of the file: "Failed to open file: {}" when it cannot be
// opened (or is a directory or a device), "Failed to read simulation: {}" when reading it fails.
std::optional<std::string> read_save_file(const std::string& path, Diagnostics& diagnostics);

// The bytes of a save: the engine's record, then the player's. Nothing when either cannot be
// written ("Failed to write simulation: {}", "Failed to write state: {}").
template <StoryEngine E>
std::optional<std::string> game_bytes(const E& engine, const PlayerStateRecord& record,
                                      EventWidth width, Diagnostics& diagnostics) {
  BufferSink sink;
  if (auto written = engine.write_record(sink); !written) {
    diagnostics.report("Failed to write simulation: {}", written.error().message());
    return std::nullopt;
  }
  if (auto written = write_player_state(sink, record, width); !written) {
    diagnostics.report("Failed to write state: {}", written.error().message());
    return std::nullopt;
  }
  return std::move(sink.bytes);
}

// Saves `engine` and `record` to `path`, creating the save directory when it is missing. True
// when the file was written; on failure the file that was there before is unchanged.
template <StoryEngine E>
bool save_game(const std::string& path, const E& engine, const PlayerStateRecord& record,
               EventWidth width, Diagnostics& diagnostics) {
  if (!create_save_directory(path, diagnostics)) return false;
  const std::optional<std::string> bytes = game_bytes(engine, record, width, diagnostics);
  return bytes && write_save_file(path, *bytes, diagnostics);
}

// Reads the save at `path` into a new engine made by `engine.read_record` (`engine` itself is
// not changed), then the player's record after it.
template <StoryEngine E>
LoadResult<E> load_game(const std::string& path, const E& engine, EventWidth width,
                        Diagnostics& diagnostics) {
  const std::optional<std::string> bytes = read_save_file(path, diagnostics);
  if (!bytes) return std::nullopt;
  ByteSource source(*bytes);
  auto restored = engine.read_record(source);
  if (!restored) {
    std::visit(
        [&](const auto& error) {
          if constexpr (std::is_same_v<std::decay_t<decltype(error)>, ReadError>) {
            diagnostics.report("Failed to read simulation: {}", error.message());
          } else {
            diagnostics.line("Failed to reload simulation");
          }
        },
        restored.error());
    return std::nullopt;
  }
  LoadedGame<E> loaded{std::move(*restored), std::nullopt};
  if (auto record = read_player_state(source, width)) {
    loaded.record = std::move(*record);
  } else {
    diagnostics.report("Failed to read state: {}", record.error().message());
  }
  return loaded;
}

}  // namespace quillon
