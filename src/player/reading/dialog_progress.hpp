// Walking through one dialog: the changes each line and block apply at the scene's dialog
// level and their undoing (counted per key, so going back restores the previous value), the
// forward and backward steps between blocks, and the reveal of a block over time.
#pragma once

#include <cstddef>
#include <functional>
#include <vector>

#include "dialog/dialog_script.hpp"
#include "scene/scene_settings.hpp"
#include "story/story_engine.hpp"

namespace quillon {

// For the dialog being read: how many of each key's changes are applied, by KeyId. Every key
// the dialog changes is present (at 0 when nothing is applied yet).
struct ChangeCounters {
  std::vector<std::size_t> applied;
  friend bool operator==(const ChangeCounters&, const ChangeCounters&) = default;
};

// The line being revealed in the current block and how many of its bytes are shown.
struct RevealState {
  bool revealing = false;
  std::size_t line = 0;
  std::size_t shown = 0;
  friend bool operator==(const RevealState&, const RevealState&) = default;
};

// The Reading screen's data. Invariant: block < the dialog's block count.
struct ReadingState {
  EventId event = 0;
  std::size_t block = 0;
  ChangeCounters counters;
  RevealState reveal;
  float timer = 0;  // letter timer while revealing, auto-mode timer afterwards
  bool box_hidden = false;
  friend bool operator==(const ReadingState&, const ReadingState&) = default;
};

// Every key of the dialog at 0.
ChangeCounters fresh_counters(const DialogScript& dialog);

// The next change of every key of `set` is applied at the dialog level.
void apply_changes(ChangeSet set, const DialogScript& dialog, ChangeCounters& counters,
                   SceneSettings& scene);
// The last applied change of every key of `set` is taken back: the one before it is applied
// again, or the key's dialog-level value is removed when none is left.
void undo_changes(ChangeSet set, const DialogScript& dialog, ChangeCounters& counters,
                  SceneSettings& scene);
// Every key at its full count with its last value applied: the scene after the whole dialog.
void apply_whole_dialog(const DialogScript& dialog, ChangeCounters& counters, SceneSettings& scene);
// The counters of blocks 0 to `last_block` (each line's changes, then the trailing ones),
// and the value each key then has applied.
void apply_dialog_up_to(const DialogScript& dialog, std::size_t last_block,
                        ChangeCounters& counters, SceneSettings& scene);

// Reading at block 0 of a dialog just entered: line 0's changes applied and revealing it, or
// for a block without lines its trailing changes.
ReadingState enter_dialog(EventId event, const DialogScript& dialog, SceneSettings& scene);
// Reading at the last block, complete, with the whole dialog's changes applied.
ReadingState enter_dialog_at_end(EventId event, const DialogScript& dialog, SceneSettings& scene);
// Line 0 of block 0 was shown by the choice box and its changes are in `counters`: reveal
// from line 1, or complete block 0 when it has no second line.
ReadingState enter_chosen_dialog(EventId event, const DialogScript& dialog, ChangeCounters counters,
                                 SceneSettings& scene);
// The counters of a choice just taken: line 0 of block 0 applied (nothing without one).
ChangeCounters choose_dialog(const DialogScript& dialog, SceneSettings& scene);

enum class DialogStep : bool { stepped, left_dialog };

// Completes a block being revealed, or moves to the next block. left_dialog: the dialog was
// finished (the dialog level is cleared; `reading` is left as it was).
DialogStep forward_in_dialog(ReadingState& reading, const DialogScript& dialog,
                             SceneSettings& scene);
// Takes back what the current block applied and shows the previous one complete. left_dialog:
// block 0 was current (the dialog level is cleared).
DialogStep back_in_dialog(ReadingState& reading, const DialogScript& dialog, SceneSettings& scene);

// Seconds per letter, pause after a line: the scene's times divided by the reader's speeds.
struct RevealTimes {
  float letter = 0;
  float line = 0;
};

// Lets `dt` seconds of the reveal pass. `line_done` is called for every line that completes.
void reveal_block(ReadingState& reading, const DialogScript& dialog, SceneSettings& scene,
                  const RevealTimes& times, float dt, const std::function<void()>& line_done);

// A scene time divided by a reader's speed. A speed that is not above 0 stops what it paces
// (the time becomes infinite, so only the reader's advance ends the wait); a time that is not
// above 0 (or not a number) completes at once.
float paced_time(float time, float speed);

}  // namespace quillon
