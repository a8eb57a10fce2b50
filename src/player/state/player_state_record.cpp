/*
 * Converts a PlayerStateRecord to bytes and back, with failures returned as errors. The event
 * width is not stored in the bytes, so a record must be read with the width it was written with;
 * otherwise the block would be taken from the wrong place.
 */
#include "player/state/player_state_record.hpp"

#include <fmt/core.h>

#include <limits>
#include <string>

#include "util/try.hpp"

namespace quillon {

std::expected<void, WriteError> write_player_state(ByteSink& sink, const PlayerStateRecord& record,
                                                   EventWidth width) {
  // The tag follows the order of the variant's alternatives, so reordering them changes the
  // format, and the cases in read_player_state must match.
  const char tag = static_cast<char>(record.index());
  const auto* reading = std::get_if<ReadingRecord>(&record);
  if (reading == nullptr) return sink.write(std::string_view(&tag, 1));
  // Checked before the tag goes out, so a refused event leaves the sink untouched. The largest
  // event that passes is 4294967295.
  if (width == EventWidth::four_bytes &&
      reading->event > std::numeric_limits<std::uint32_t>::max()) {
    return std::unexpected(
        WriteError{fmt::format("event {} does not fit in 32 bits", reading->event)});
  }
  TRY_VOID(sink.write(std::string_view(&tag, 1)));
  if (width == EventWidth::four_bytes) {
    TRY_VOID(write_u32(sink, static_cast<std::uint32_t>(reading->event)));
  } else {
    TRY_VOID(write_u64(sink, reading->event));
  }
  return write_u64(sink, reading->block);
}

std::expected<PlayerStateRecord, ReadError> read_player_state(ByteSource& source,
                                                              EventWidth width) {
  const std::string_view tag = TRY(source.read_bytes(1));
  switch (static_cast<unsigned char>(tag[0])) {
    case 0:
      return TitleRecord{};
    case 1:
      return EndingRecord{};
    case 2:
      return ForwardChoiceRecord{};
    case 3:
      return BackwardChoiceRecord{};
    case 4: {
      ReadingRecord reading;
      if (width == EventWidth::four_bytes) {
        reading.event = TRY(source.read_u32());
      } else {
        reading.event = TRY(source.read_u64());
      }
      reading.block = TRY(source.read_u64());
      return reading;
    }
    default:
      return std::unexpected(ReadError{std::string(kInvalidStateText)});
  }
}

}  // namespace quillon
