// The player's part of a save file, written after the engine's record: a tag byte saying which
// screen to rebuild and, for a dialog being read, its event and block. The player turns a
// screen into a record and a record back into a screen; this file only owns the bytes.
#pragma once

#include <cstdint>
#include <expected>
#include <string_view>
#include <variant>

#include "story/story_engine.hpp"

namespace quillon {

struct TitleRecord {  // tag 0
  friend bool operator==(const TitleRecord&, const TitleRecord&) = default;
};
struct EndingRecord {  // tag 1
  friend bool operator==(const EndingRecord&, const EndingRecord&) = default;
};
struct ForwardChoiceRecord {  // tag 2: rebuilt by the forward step on the restored story
  friend bool operator==(const ForwardChoiceRecord&, const ForwardChoiceRecord&) = default;
};
struct BackwardChoiceRecord {  // tag 3: rebuilt by the backward step from the ending screen
  friend bool operator==(const BackwardChoiceRecord&, const BackwardChoiceRecord&) = default;
};
// Tag 4: reading `event`'s dialog at `block`, as saved; the block is not checked against the
// dialog (the player clamps it).
struct ReadingRecord {
  EventId event = 0;
  std::uint64_t block = 0;
  friend bool operator==(const ReadingRecord&, const ReadingRecord&) = default;
};

// The alternatives in tag order: the variant's index is the tag byte.
using PlayerStateRecord = std::variant<TitleRecord, EndingRecord, ForwardChoiceRecord,
                                       BackwardChoiceRecord, ReadingRecord>;

// The error text of a tag byte outside 0 to 4.
inline constexpr std::string_view kInvalidStateText = "Invalid state";

// The tag byte, then for a ReadingRecord the event (EventWidth: 4 or 8 bytes) and the block (8
// bytes), little-endian. An event too large for four bytes is a write error, never cut short.
std::expected<void, WriteError> write_player_state(ByteSink& sink, const PlayerStateRecord& record,
                                                   EventWidth width);

// Reads one record from the front of `source`; the bytes after it stay unread. Data ending
// inside the record is kShortReadText, an unknown tag kInvalidStateText.
std::expected<PlayerStateRecord, ReadError> read_player_state(ByteSource& source, EventWidth width);

}  // namespace quillon
