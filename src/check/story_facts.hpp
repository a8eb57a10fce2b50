// What the checker knows about a story's events beyond the engine: how to name each event's
// dialog, where the event and its dialog are written, and the findings that come from the files
// alone (dialogs and names-file lines no event uses, keys written twice).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "check/check_story.hpp"
#include "dialog/dialog_places.hpp"
#include "check/findings.hpp"
#include "story/multilinear/multilinear_story.hpp"
#include "story/ordered_story.hpp"
#include "story/petri/petri_story.hpp"

namespace quillon::check {

struct EventInfo {
  std::string name;   // the event's dialog as paths and messages show it
  std::string label;  // the event itself ("transition 3", "event 'Enter'", "dialog 2")
  // Where the event is defined (a names-file line, the description, the order file).
  std::string file;
  std::size_t line = 0;
  // Where its dialog is written, when it has one.
  std::string dialog_file;
  std::size_t dialog_line = 0;
  std::string why_no_dialog;  // for an event without a dialog: what the files say, if known
  // The event's own entry looks like a mistake (a names-file line naming no dialog), worth
  // reporting even when the event is never callable.
  bool entry_unused = false;
};

struct StoryFacts {
  std::vector<EventInfo> events;  // by event number
  std::vector<Finding> file_findings;
  // What the story's own model tells (a multilinear story's aspect values), after the files.
  std::vector<Finding> model_findings;
};

StoryFacts story_facts(const OrderedStory& engine, const EventDialogs& dialogs,
                       const LaunchRecord& launch, const StartedStory& story);
StoryFacts story_facts(const PetriNetStory& engine, const EventDialogs& dialogs,
                       const LaunchRecord& launch, const StartedStory& story);
StoryFacts story_facts(const MultilinearStory& engine, const EventDialogs& dialogs,
                       const LaunchRecord& launch, const StartedStory& story);

// Aspect values tested but never set (errors) and set but never tested (notes), each at the
// first event that tests or sets it.
std::vector<Finding> aspect_findings(const MultilinearStory& engine,
                                     const std::vector<EventInfo>& events,
                                     const StartedStory& story);

// Images named by the configuration, the aspect settings or the played dialogs that the player's
// image reader refuses; layout parameters that no setting defines.
std::vector<Finding> resource_findings(const EventDialogs& dialogs,
                                       const std::vector<EventInfo>& events,
                                       const LaunchRecord& launch, const StartedStory& story);

// What the dialog files say that the author most likely did not mean, though it loads: a
// parameter line indented with a tab, a speaker the configuration's characters do not hold, a
// text line whose colon starts a new block.
std::vector<Finding> author_slips(const LaunchRecord& launch, const StartedStory& story);

}  // namespace quillon::check
