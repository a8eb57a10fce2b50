// The story as a flowchart: a box per dialog (its name and first line), arrows for what can
// follow what, a fork where the reader chooses, endings marked, dialogs no reader reaches and
// loops no reader leaves in red. Laid out with Graphviz's dot and written as SVG.
#pragma once

#include <cstddef>
#include <expected>
#include <string>

#include "check/check_story.hpp"

namespace quillon::check {

struct StoryGraph {
  std::string svg;
  std::size_t dialog_nodes = 0;  // one per event with a dialog to play
  std::size_t choice_nodes = 0;  // one per dialog (or the start) the reader chooses after
  std::size_t edges = 0;
  bool grouped = false;  // the dialogs are grouped by file, as in large stories
};

// Explores the story as the check does (at most `max_states` states) and draws it. The error is
// Graphviz's complaint, should the layout fail.
std::expected<StoryGraph, std::string> draw_story(const LaunchRecord& launch,
                                                  const StartedStory& story,
                                                  std::size_t max_states);

}  // namespace quillon::check
