// How an author names the dialog of each event: the checker's findings print these names and
// quillon --start-at reads one. A Petri net's or a multilinear story's dialog goes by its key
// ("a#b#c"); an ordered story's by its key too, after the file's name where the file is named
// directly (the story path itself, or a line of the order file).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "dialog/dialog_places.hpp"
#include "start/launcher.hpp"
#include "start/startup.hpp"

namespace quillon {

// The walks of a plain or ordered story in play order: the story path alone (line 0), or each
// line of the order file that is not blank, joined to the story path, with its 1-based line.
struct OrderedWalk {
  std::string path;
  std::size_t order_line = 0;
};
std::vector<OrderedWalk> ordered_walks(const StartVariant& variant, const std::string& story_path);

// An ordered story's name of the dialog with `key` found at `place` by a walk: the key, after
// the file's name when the walk came from the order file or the key holds no name of the file's
// own (the story path is that file). Empty when there is nothing to name it by.
std::string ordered_dialog_name(const DialogKey& key, const std::optional<DialogPlace>& place,
                                const OrderedWalk& walk);

// "dialog 3": an ordered story's event itself, by its 1-based position; the name of a dialog
// that has nothing else to name it by.
std::string ordered_dialog_label(EventId event);

// The name of every event's dialog, by event number; empty for an event without a dialog.
// `variant` is the launch's, before the start-up took it; `story` what the start-up made of it.
std::vector<std::string> event_dialog_names(const StartVariant& variant, const StartedStory& story);

}  // namespace quillon
