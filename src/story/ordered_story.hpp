// The ordered story: dialogs played one after the other with no choices. The plain loader plays
// every dialog under the story path; the ordered loader plays what the order file lists, line
// by line. The state is the position of the next dialog.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <vector>

#include "scene/settings_registry.hpp"
#include "story/state_digest.hpp"
#include "story/story_engine.hpp"
#include "util/diagnostics.hpp"

namespace quillon {

class OrderedStory {
 public:
  static constexpr EventWidth kEventWidth = EventWidth::eight_bytes;

  // A story of `count` dialogs at its start.
  explicit OrderedStory(std::uint64_t count) : count_(count) {}

  std::uint64_t position() const { return position_; }
  std::uint64_t count() const { return count_; }

  // `position` while it is below `count`.
  std::vector<EventId> callable_events() const;
  // `position` - 1 while `position` is above 0.
  std::vector<EventId> revertable_events() const;
  void call_event(EventId event) { position_ = event + 1; }
  void revert_event(EventId event) { position_ = event; }
  // 8 bytes: `position`.
  [[nodiscard]] std::expected<void, WriteError> write_record(ByteSink& sink) const;
  // The position is taken as it is: one at or past the end leaves nothing callable.
  [[nodiscard]] ReadRecordResult<OrderedStory> read_record(ByteSource& source) const;
  std::vector<AspectValue> aspect_values() const { return {}; }

  // For the checker's search: the position is the whole state.
  std::uint64_t state_key() const { return digest_term(0, position_); }
  OrderedStory search_state() const { return *this; }

 private:
  std::uint64_t position_ = 0;
  std::uint64_t count_;
};

static_assert(StoryEngine<OrderedStory>);
static_assert(SearchableStory<OrderedStory>);

struct PlainPaths {
  std::string story;  // the dialog file or directory
};

// Every dialog under the story path, in walk order. A dialog error is reported as its own text.
[[nodiscard]] std::expected<LoadedStory<OrderedStory>, StoryLoadError> load_plain_story(
    const PlainPaths& paths, SettingsRegistry& registry, Diagnostics& diagnostics);

struct OrderedPaths {
  std::string order;  // the order file
  std::string story;  // the dialog file or directory the listed paths are joined to
};

// The dialogs of every non-blank line of the order file (White_Space trimmed, joined to the
// story path), in line order; a path listed twice plays twice. A listed path that is neither a
// directory nor a pk file (existing or not) adds nothing.
[[nodiscard]] std::expected<LoadedStory<OrderedStory>, StoryLoadError> load_ordered_story(
    const OrderedPaths& paths, SettingsRegistry& registry, Diagnostics& diagnostics);

// The order file's text as the paths to walk, in order: every non-blank line, White_Space
// trimmed, as it stands in the text (joined to the story path only when it is walked, so that a
// long story path is not copied once per line); the 1-based number of the first line that is
// not valid UTF-8 when there is one.
struct OrderLines {
  std::vector<std::string_view> paths;  // views into the text
  std::size_t invalid_line = 0;         // 0: none
};
OrderLines parse_order_file(std::string_view text);

}  // namespace quillon
