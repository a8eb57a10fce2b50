/*
 * Turns dialog and file failures into story load errors, renders their messages, and filters event
 * lists by dialog. The kind fixed at construction later selects the wording around the stored
 * detail.
 */
#include "story/story_engine.hpp"

#include <fmt/core.h>

#include <array>

#include "dialog/dialog_loader.hpp"
#include "util/enum_table.hpp"
#include "util/files.hpp"

namespace quillon {

StoryLoadError::StoryLoadError(const DialogError& error)
    : kind_(error.is_setting_value_error() ? StoryLoadErrorKind::setting_value
                                           : StoryLoadErrorKind::dialog),
      detail_(error.message()),
      place_(error.path, error.line) {}

// The place keeps its default here; a caller can supply one through at().
StoryLoadError::StoryLoadError(const FileError& error)
    : kind_(StoryLoadErrorKind::io), detail_(error.text) {}

StoryLoadError StoryLoadError::plain(const DialogError& error) {
  StoryLoadError result(error);
  // Only the dialog kind is relabelled, so a setting-value error stays distinguishable. Detail "x"
  // then reads "x" instead of "Dialog parsing error: x".
  if (result.kind_ == StoryLoadErrorKind::dialog) result.kind_ = StoryLoadErrorKind::plain;
  return result;
}

namespace {

// Each with the detail in its slot.
constexpr std::array<EnumText<StoryLoadErrorKind>, kStoryLoadErrorKindCount> kLoadErrorTexts{{
    {StoryLoadErrorKind::io, "IO error: {}"},
    {StoryLoadErrorKind::dialog, "Dialog parsing error: {}"},
    {StoryLoadErrorKind::plain, "{}"},
    {StoryLoadErrorKind::multilinear, "Multilinear parsing error: {}"},
    {StoryLoadErrorKind::setting_value, "{}"},
}};
static_assert(in_enum_order(kLoadErrorTexts, &EnumText<StoryLoadErrorKind>::key),
              "StoryLoadError::message indexes the table by kind");

}  // namespace

std::string StoryLoadError::message() const {
  // The format is picked at run time, hence fmt::runtime; braces inside the detail are inserted
  // literally, not parsed.
  return fmt::format(fmt::runtime(kLoadErrorTexts[static_cast<std::size_t>(kind_)].text), detail_);
}

std::vector<EventId> candidate_events(const std::vector<EventId>& events,
                                      const EventDialogs& dialogs) {
  std::vector<EventId> candidates;
  for (EventId event : events) {
    auto found = dialogs.find(event);
    // The end test must precede the dereference. Repeated events stay repeated.
    if (found != dialogs.end() && !found->second.blocks.empty()) candidates.push_back(event);
  }
  return candidates;
}

}  // namespace quillon
