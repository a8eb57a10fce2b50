#include "story/multilinear/multilinear_loader.hpp"

#include <algorithm>
#include <memory>

#include "dialog/dialog_loader.hpp"
#include "story/multilinear/aspects_file.hpp"
#include "story/multilinear/description_file.hpp"
#include "util/try.hpp"

namespace quillon {
namespace {

std::size_t place_line(const MultilinearError& error) {
  if (error.kind != MultilinearErrorKind::line) return 0;
  switch (error.line_error.kind) {
    case LineErrorKind::conflicting:
    case LineErrorKind::too_many_combinations:
      return std::max<std::size_t>(error.line, 1);  // 0: the event before any header
    default:
      return error.line + 1;
  }
}

}  // namespace

StoryLoadError::StoryLoadError(const AspectFileError& error)
    : StoryLoadError(multilinear(error.message()).at({error.path, error.line})) {}

// The message counts a line error's lines from 0, and a conflict's from 1 at its header.
StoryLoadError::StoryLoadError(const MultilinearError& error)
    : StoryLoadError(multilinear(error.message()).at({error.path, place_line(error)})) {}

std::expected<LoadedStory<MultilinearStory>, StoryLoadError> load_multilinear_story(
    const MultilinearPaths& paths, SettingsRegistry& registry, Diagnostics& diagnostics) {
  auto description = std::make_shared<MultilinearDescription>();
  if (paths.aspects) TRY_VOID(read_aspects_file(*paths.aspects, description->aspects()));
  TRY_VOID(read_description(paths.description, *description));
  AspectList aspect_list = description->aspects().list();

  DialogMap dialogs = TRY(load_dialog_map(paths.story, registry, diagnostics));
  // Events take their dialogs in number order, so of two events with one name the lower
  // numbered gets it; dialogs no event names are dropped with the map.
  EventDialogs event_dialogs;
  for (EventId event = 0; event < description->event_count(); ++event) {
    auto found = dialogs.extract(description->event(event).name);
    if (found) event_dialogs.emplace(event, std::move(found.mapped()));
  }
  return LoadedStory<MultilinearStory>{
      .engine = MultilinearStory(std::move(description)),
      .event_dialogs = std::move(event_dialogs),
      .aspect_list = std::move(aspect_list),
  };
}

}  // namespace quillon
