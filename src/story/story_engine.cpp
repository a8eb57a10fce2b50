#include "story/story_engine.hpp"

#include <fmt/core.h>

#include "dialog/dialog_loader.hpp"
#include "util/files.hpp"

namespace quillon {

StoryLoadError::StoryLoadError(const DialogError& error)
    : kind_(error.is_setting_value_error() ? StoryLoadErrorKind::setting_value
                                           : StoryLoadErrorKind::dialog),
      detail_(error.message()) {}

StoryLoadError::StoryLoadError(const FileError& error)
    : kind_(StoryLoadErrorKind::io), detail_(error.text) {}

StoryLoadError StoryLoadError::plain(const DialogError& error) {
  StoryLoadError result(error);
  if (result.kind_ == StoryLoadErrorKind::dialog) result.kind_ = StoryLoadErrorKind::plain;
  return result;
}

std::string StoryLoadError::message() const {
  switch (kind_) {
    case StoryLoadErrorKind::io:
      return fmt::format("IO error: {}", detail_);
    case StoryLoadErrorKind::dialog:
      return fmt::format("Dialog parsing error: {}", detail_);
    case StoryLoadErrorKind::multilinear:
      return fmt::format("Multilinear parsing error: {}", detail_);
    case StoryLoadErrorKind::plain:
    case StoryLoadErrorKind::setting_value:
      break;
  }
  return detail_;
}

std::vector<EventId> candidate_events(const std::vector<EventId>& events,
                                      const EventDialogs& dialogs) {
  std::vector<EventId> candidates;
  for (EventId event : events) {
    auto found = dialogs.find(event);
    if (found != dialogs.end() && !found->second.blocks.empty()) candidates.push_back(event);
  }
  return candidates;
}

}  // namespace quillon
