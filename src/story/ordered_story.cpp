/*
 * Plays dialogs in a fixed order, with a single position as the state that moves. Both loaders
 * gather a list of dialogs and pass it to number_dialogs, which uses each index as the event
 * number. The ordered loader first has parse_order_file cut the order file into paths, then walks
 * them one by one.
 */
#include "story/ordered_story.hpp"

#include <fmt/core.h>

#include <utility>

#include "dialog/dialog_loader.hpp"
#include "util/files.hpp"
#include "util/paths.hpp"
#include "util/try.hpp"
#include "util/unicode.hpp"

namespace quillon {

std::vector<EventId> OrderedStory::callable_events() const {
  // With 3 dialogs, position 0 offers event 0, position 2 offers event 2 and position 3 offers
  // nothing.
  if (position_ < count_) return {position_};
  return {};
}

std::vector<EventId> OrderedStory::revertable_events() const {
  // The check also keeps the unsigned subtraction from wrapping at 0.
  if (position_ > 0) return {position_ - 1};
  return {};
}

std::expected<void, WriteError> OrderedStory::write_record(ByteSink& sink) const {
  return write_u64(sink, position_);
}

ReadRecordResult<OrderedStory> OrderedStory::read_record(ByteSource& source) const {
  OrderedStory story(count_);
  // A failed read takes no bytes from the source.
  story.position_ = TRY(source.read_u64());
  return story;
}

namespace {

LoadedStory<OrderedStory> number_dialogs(std::vector<DialogScript> dialogs) {
  LoadedStory<OrderedStory> loaded{
      .engine = OrderedStory(dialogs.size()), .event_dialogs = {}, .aspect_list = {}};
  for (std::size_t i = 0; i < dialogs.size(); ++i) {
    // Keys are inserted in ascending order, so the end is always the right hint and no search is
    // needed.
    loaded.event_dialogs.emplace_hint(loaded.event_dialogs.end(), i, std::move(dialogs[i]));
  }
  return loaded;
}

}  // namespace

std::expected<LoadedStory<OrderedStory>, StoryLoadError> load_plain_story(
    const PlainPaths& paths, SettingsRegistry& registry, Diagnostics& diagnostics) {
  auto dialogs = load_dialog_list(paths.story, registry, diagnostics);
  if (!dialogs) return std::unexpected(StoryLoadError::plain(dialogs.error()));
  return number_dialogs(std::move(*dialogs));
}

OrderLines parse_order_file(std::string_view text) {
  OrderLines lines;
  std::size_t number = 0;
  for (std::string_view raw : split_lines(text)) {
    // Blank lines are counted too, so the number matches the line in the file.
    ++number;
    if (!is_valid_utf8(raw)) {
      lines.invalid_line = number;
      // Paths from earlier lines are kept, so the caller can still load them before reporting this
      // line.
      break;
    }
    const std::string_view path = trim(raw);
    if (!path.empty()) lines.paths.push_back(path);
  }
  return lines;
}

std::expected<LoadedStory<OrderedStory>, StoryLoadError> load_ordered_story(
    const OrderedPaths& paths, SettingsRegistry& registry, Diagnostics& diagnostics) {
  auto read = read_file(paths.order);
  if (!read) return std::unexpected(StoryLoadError(read.error()).at({paths.order}));
  // The paths in lines are views into this string, so it has to outlive the loop over them.
  const std::string text = std::move(*read);
  const OrderLines lines = parse_order_file(text);

  // Line by line, so a dialog error on an earlier line wins over bad text on a later one.
  std::vector<DialogScript> dialogs;
  for (const std::string_view path : lines.paths) {
    std::vector<DialogScript> found =
        TRY(load_dialog_list(join_path(paths.story, path), registry, diagnostics));
    for (DialogScript& dialog : found) dialogs.push_back(std::move(dialog));
  }
  // Reached only when every path before the bad line loaded; the dialogs gathered so far are then
  // dropped.
  if (lines.invalid_line != 0) {
    return std::unexpected(StoryLoadError::io(fmt::format("{}: line {} is not valid UTF-8",
                                                          paths.order, lines.invalid_line))
                               .at({paths.order, lines.invalid_line}));
  }
  return number_dialogs(std::move(dialogs));
}

}  // namespace quillon
