#include "story/multilinear/multilinear_loader.hpp"

#include <memory>

#include "dialog/dialog_loader.hpp"
#include "story/multilinear/aspects_file.hpp"
#include "story/multilinear/description_file.hpp"
#include "util/try.hpp"

namespace quillon {

StoryLoadError::StoryLoadError(const AspectFileError& error)
    : StoryLoadError(multilinear(error.message())) {}

StoryLoadError::StoryLoadError(const MultilinearError& error)
    : StoryLoadError(multilinear(error.message())) {}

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
