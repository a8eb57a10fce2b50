/*
 * Ties one simulation's state to its shared description and turns its values into records and
 * back. read_record builds a new story around the same description and leaves this one as it is.
 */
#include "story/multilinear/multilinear_story.hpp"

#include <cassert>
#include <limits>

#include "util/try.hpp"

namespace quillon {

MultilinearStory::MultilinearStory(std::shared_ptr<const MultilinearDescription> description)
    : description_(std::move(description)),
      state_(MultilinearState::from_values(
          *description_, std::vector<AspectValue>(description_->aspects().size(), 0))) {}

std::expected<void, WriteError> MultilinearStory::write_record(ByteSink& sink) const {
  const auto& values = state_.values();
  assert(values.size() <= std::numeric_limits<std::uint32_t>::max());
  TRY_VOID(write_u32(sink, static_cast<std::uint32_t>(values.size())));
  for (const AspectValue value : values) TRY_VOID(write_u64(sink, value));
  return {};
}

ReadRecordResult<MultilinearStory> MultilinearStory::read_record(ByteSource& source) const {
  // Reads go through a copy, and the caller's source moves on only once the record is accepted.
  ByteSource reading = source;
  const std::uint32_t count = TRY(reading.read_u32());
  // A count the data cannot hold fails before anything is allocated for it.
  if (reading.rest().size() / 8 < count) {
    // Each value takes 8 bytes: 20 bytes left hold 2 values, so a count of 3 ends here.
    return std::unexpected(ReadError{std::string(kShortReadText)});
  }
  std::vector<AspectValue> values;
  values.reserve(count);
  for (std::uint32_t i = 0; i < count; ++i) values.push_back(TRY(reading.read_u64()));
  const std::size_t aspect_count = description_->aspects().size();
  if (values.size() < aspect_count) return std::unexpected(RecordRejected{});
  // from_values asserts exactly one value per aspect.
  values.resize(aspect_count);
  source = reading;
  return MultilinearStory(description_,
                          MultilinearState::from_values(*description_, std::move(values)));
}

}  // namespace quillon
