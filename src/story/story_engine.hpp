// The contract between the player and a story engine: the seven operations every story kind
// provides, the byte form of engine records (little-endian sink and source), the load errors
// every story loader shares, and the bundle a loader hands to the start-up.
#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "util/diagnostics.hpp"

namespace quillon {

struct DialogScript;      // dialog/dialog_script.hpp
struct DialogError;       // dialog/dialog_loader.hpp
struct FileError;         // util/files.hpp
struct NetFileError;      // story/petri/net_file.hpp
struct AspectFileError;   // story/multilinear/aspects_file.hpp
struct MultilinearError;  // story/multilinear/description_file.hpp

// Names one story event: a dialog position, a transition index or a multilinear event number.
using EventId = std::uint64_t;
// The value of one aspect of a multilinear story (value 0 is the start value).
using AspectValue = std::uint64_t;

// The dialog of each event; an event without an entry is never offered.
using EventDialogs = std::map<EventId, DialogScript>;

// One aspect of a story as the start-up sees it: its name and its value names in value order.
struct AspectDescription {
  std::string name;
  std::vector<std::string> values;
};
using AspectList = std::vector<AspectDescription>;

// ---------------------------------------------------------------------------------------------
// Record bytes

// The text of a read that runs past the end of its data.
inline constexpr std::string_view kShortReadText = "failed to fill whole buffer";

struct [[nodiscard]] ReadError {
  std::string text;
  std::string message() const { return text; }
};

struct [[nodiscard]] WriteError {
  std::string text;
  std::string message() const { return text; }
};

// Where records are written. A save writes the engine's record and then the player's own into
// the same sink.
class ByteSink {
 public:
  virtual ~ByteSink() = default;
  [[nodiscard]] virtual std::expected<void, WriteError> write(std::string_view bytes) = 0;
};

// A sink that collects the bytes in memory; it never fails.
class BufferSink final : public ByteSink {
 public:
  [[nodiscard]] std::expected<void, WriteError> write(std::string_view data) override {
    bytes.append(data);
    return {};
  }
  std::string bytes;
};

[[nodiscard]] std::expected<void, WriteError> write_u32(ByteSink& sink, std::uint32_t value);
[[nodiscard]] std::expected<void, WriteError> write_u64(ByteSink& sink, std::uint64_t value);

// Reads little-endian numbers from the front of borrowed bytes. A reader takes only what it
// needs; whatever follows stays for the next reader (a save's player record follows the
// engine's). A failed read consumes nothing.
class ByteSource {
 public:
  explicit ByteSource(std::string_view bytes) : rest_(bytes) {}

  [[nodiscard]] std::expected<std::string_view, ReadError> read_bytes(std::size_t count);
  [[nodiscard]] std::expected<std::uint32_t, ReadError> read_u32();
  [[nodiscard]] std::expected<std::uint64_t, ReadError> read_u64();

  // The bytes not read yet.
  std::string_view rest() const { return rest_; }

 private:
  std::string_view rest_;
};

// A record whose content does not fit the story (a Petri net record for more transitions than
// the net has). The player's message depends on whether it was resetting or loading.
struct [[nodiscard]] RecordRejected {};

using RecordError = std::variant<ReadError, RecordRejected>;

// read_record yields a whole new engine (sharing the immutable story description) or why not;
// the engine it was called on stays as it was. A successful read takes the record's bytes from
// the front of the source; a failed one (either error) takes none, so the source is as it was.
template <typename E>
using ReadRecordResult = std::expected<E, RecordError>;

// ---------------------------------------------------------------------------------------------
// The engine contract

// How many bytes an event takes where a save stores one beside the engine's record (the
// player's reading position): Petri net transitions take 4, the events of the other kinds 8.
enum class EventWidth : std::uint8_t { four_bytes, eight_bytes };

// callable_events and revertable_events list events in engine order (the order choices are
// shown in). call_event takes an event from callable_events; revert_event an event from
// revertable_events or the event whose dialog is being left; neither checks its argument.
// Besides the operations, each kind states its facts as static members: kEventWidth.
template <typename E>
concept StoryEngine = std::movable<E> &&
    requires(E& engine, const E& story, EventId event, ByteSink& sink, ByteSource& source) {
  { story.callable_events() } -> std::same_as<std::vector<EventId>>;
  { story.revertable_events() } -> std::same_as<std::vector<EventId>>;
  { engine.call_event(event) } -> std::same_as<void>;
  { engine.revert_event(event) } -> std::same_as<void>;
  { story.write_record(sink) } -> std::same_as<std::expected<void, WriteError>>;
  { story.read_record(source) } -> std::same_as<ReadRecordResult<E>>;
  { story.aspect_values() } -> std::same_as<std::vector<AspectValue>>;
  { E::kEventWidth } -> std::convertible_to<EventWidth>;
};

// The events of `events` (in their order) that have a dialog with at least one block.
std::vector<EventId> candidate_events(const std::vector<EventId>& events,
                                      const EventDialogs& dialogs);

// ---------------------------------------------------------------------------------------------
// What the story checker's search asks of an engine

// A state the search walks through with calls and reverts, as the player does. callable_events
// holds the same events as the engine's own list, in an order of the state's choosing;
// state_key is a digest of what decides the story's future from here (equal for states with
// the same future, different otherwise but for a chance of about 2^-64), kept up to date by
// every call and revert, so that stepping costs only what the step changes.
template <typename S>
concept SearchState = std::copyable<S> && requires(S& state, const S& seen, EventId event) {
  { seen.callable_events() } -> std::same_as<std::vector<EventId>>;
  { state.call_event(event) } -> std::same_as<void>;
  { state.revert_event(event) } -> std::same_as<void>;
  { seen.state_key() } -> std::same_as<std::uint64_t>;
};

// Each engine says how its states are searched: search_state() is the engine's present state in
// that form (the engine itself, when it is one).
template <typename E>
concept SearchableStory = StoryEngine<E> && requires(const E& story) {
  { story.search_state() } -> SearchState;
};

// ---------------------------------------------------------------------------------------------
// Loading

enum class StoryLoadErrorKind {
  io,           // "IO error: {}": a story file cannot be opened or read, or is malformed
  dialog,       // "Dialog parsing error: {}": dialog loading failed (ordered, Petri, multilinear)
  plain,        // the dialog error's text alone: dialog loading failed for a plain story
  multilinear,  // "Multilinear parsing error: {}": the multilinear files failed
  // A malformed scene-setting value in a dialog: its own message, unprefixed. It stops the
  // program like the others but is not printed as a loading error.
  setting_value,
};
inline constexpr std::size_t kStoryLoadErrorKindCount = 5;

class [[nodiscard]] StoryLoadError {
 public:
  // Dialog loading failed: "Dialog parsing error: {}" (a setting-value error keeps its own
  // kind and text).
  StoryLoadError(const DialogError& error);  // NOLINT(google-explicit-constructor): for TRY
  // A story file cannot be opened or read: "IO error: {}".
  StoryLoadError(const FileError& error);  // NOLINT(google-explicit-constructor): for TRY
  // "IO error: {}"; defined with the Petri net loader.
  StoryLoadError(const NetFileError& error);  // NOLINT(google-explicit-constructor): for TRY
  // "Multilinear parsing error: {}"; defined with the multilinear loader.
  StoryLoadError(const AspectFileError& error);   // NOLINT(google-explicit-constructor): for TRY
  StoryLoadError(const MultilinearError& error);  // NOLINT(google-explicit-constructor): for TRY

  static StoryLoadError io(std::string text) { return {StoryLoadErrorKind::io, std::move(text)}; }
  static StoryLoadError plain(const DialogError& error);
  static StoryLoadError multilinear(std::string text) {
    return {StoryLoadErrorKind::multilinear, std::move(text)};
  }

  // Where loading stopped, for the checker (the message may not say): the file and line, the
  // file alone, or nothing known.
  const SourcePlace& place() const { return place_; }
  StoryLoadError at(SourcePlace place) && {
    place_ = std::move(place);
    return std::move(*this);
  }

  StoryLoadErrorKind kind() const { return kind_; }
  // The inserted text: the system's or the file's message, or the inner error's display text.
  const std::string& detail() const { return detail_; }
  std::string message() const;

 private:
  StoryLoadError(StoryLoadErrorKind kind, std::string detail)
      : kind_(kind), detail_(std::move(detail)) {}

  StoryLoadErrorKind kind_;
  std::string detail_;
  SourcePlace place_;
};

// What every story loader returns: the engine in its fresh state, the dialogs of its events,
// and its aspects (empty except for multilinear stories).
template <StoryEngine E>
struct LoadedStory {
  E engine;
  EventDialogs event_dialogs;
  AspectList aspect_list;
};

}  // namespace quillon
