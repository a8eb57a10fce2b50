// The multilinear story engine: the immutable description shared between engines, and the
// aspect values of one simulation. Records are the aspect count and then one value per aspect.
#pragma once

#include <memory>
#include <vector>

#include "story/multilinear/multilinear_model.hpp"
#include "story/multilinear/multilinear_state.hpp"
#include "story/story_engine.hpp"

namespace quillon {

class MultilinearStory {
 public:
  static constexpr EventWidth kEventWidth = EventWidth::eight_bytes;

  // The fresh state: every aspect at value 0.
  explicit MultilinearStory(std::shared_ptr<const MultilinearDescription> description);

  // Ascending event numbers.
  std::vector<EventId> callable_events() const { return state_.callable().list(); }
  std::vector<EventId> revertable_events() const { return state_.revertable().list(); }
  void call_event(EventId event) { state_.call(*description_, event); }
  void revert_event(EventId event) { state_.revert(*description_, event); }

  [[nodiscard]] std::expected<void, WriteError> write_record(ByteSink& sink) const;
  // A record with fewer values than the story has aspects is rejected: the events would test
  // aspects it says nothing about. Values beyond the aspect count are read and dropped. On any
  // failure nothing of the source is consumed.
  [[nodiscard]] ReadRecordResult<MultilinearStory> read_record(ByteSource& source) const;

  std::vector<AspectValue> aspect_values() const { return state_.values(); }

  // For the checker's search: the values are the whole state, and the engine walks itself.
  std::uint64_t state_key() const { return state_.digest(); }
  MultilinearStory search_state() const { return *this; }

  const MultilinearDescription& description() const { return *description_; }

 private:
  MultilinearStory(std::shared_ptr<const MultilinearDescription> description,
                   MultilinearState state)
      : description_(std::move(description)), state_(std::move(state)) {}

  std::shared_ptr<const MultilinearDescription> description_;
  MultilinearState state_;
};

static_assert(StoryEngine<MultilinearStory>);
static_assert(SearchableStory<MultilinearStory>);

}  // namespace quillon
