/*
 * Moves a reader through one dialog, block by block and line by line, and keeps the scene's dialog
 * level in step. ReadingState holds the position and the per-key counters; the steps go through
 * apply_changes and undo_changes, which move a counter and then set the value it now stands for.
 * One of the entry functions builds the state, reveal_block advances it with time, and
 * forward_in_dialog and back_in_dialog answer the reader. A line's changes apply when its turn to
 * show comes and a block's trailing ones after its last line, so a step adds or takes back just
 * the part that is due.
 */
#include "player/reading/dialog_progress.hpp"

#include <cassert>
#include <cmath>
#include <limits>

#include "text/formatted_text.hpp"

namespace quillon {
namespace {

// `count` is how many of the key's changes are in force, not an index: with values A, B, C a count
// of 2 applies change(1), which is B. A count of 0 unsets the key at the dialog level.
void apply_numbered(const DialogScript& dialog, KeyId key, std::size_t count,
                    SceneSettings& scene) {
  const KeyChanges& entry = dialog.changes_of(key);
  if (count == 0) {
    scene.apply(unset(*entry.key), SettingLevel::dialog);
    return;
  }
  assert(count <= entry.values.size());
  scene.apply(entry.change(count - 1), SettingLevel::dialog);
}

const DialogBlock& block_at(const DialogScript& dialog, std::size_t block) {
  assert(block < dialog.blocks.size());
  return dialog.blocks[block];
}

// Shows `block` complete: its lines' and trailing changes are applied.
void start_block(ReadingState& reading, const DialogScript& dialog, SceneSettings& scene) {
  const DialogBlock& block = block_at(dialog, reading.block);
  reading.reveal = {};
  if (block.lines.empty()) {
    apply_changes(block.trailing_changes, dialog, reading.counters, scene);
    return;
  }
  apply_changes(block.lines[0].changes, dialog, reading.counters, scene);
  reading.reveal.revealing = true;
}

}  // namespace

ChangeCounters fresh_counters(const DialogScript& dialog) {
  // One counter per entry of dialog.changes, so the same KeyId, cast to a number, indexes both.
  return ChangeCounters{std::vector<std::size_t>(dialog.changes.size(), 0)};
}

void apply_changes(ChangeSet set, const DialogScript& dialog, ChangeCounters& counters,
                   SceneSettings& scene) {
  for (const KeyId key : set) {
    const auto id = static_cast<std::size_t>(key);
    // A dialog lists every value of every key it changes; more changes than values would be
    // a loader bug, and the last value stays.
    if (id >= dialog.changes.size() || id >= counters.applied.size()) continue;
    std::size_t& count = counters.applied[id];
    if (count >= dialog.changes[id].values.size()) continue;
    ++count;
    apply_numbered(dialog, key, count, scene);
  }
}

void undo_changes(ChangeSet set, const DialogScript& dialog, ChangeCounters& counters,
                  SceneSettings& scene) {
  for (const KeyId key : set) {
    const auto id = static_cast<std::size_t>(key);
    if (id >= counters.applied.size()) continue;
    std::size_t& count = counters.applied[id];
    // Nothing of this key is applied; decrementing the unsigned count here would wrap it round.
    if (count == 0) continue;
    --count;
    apply_numbered(dialog, key, count, scene);
  }
}

void apply_whole_dialog(const DialogScript& dialog, ChangeCounters& counters,
                        SceneSettings& scene) {
  counters = fresh_counters(dialog);
  for (std::size_t id = 0; id < dialog.changes.size(); ++id) {
    const KeyChanges& entry = dialog.changes[id];
    // The counter must be full as well as the last value set: back_in_dialog counts down from it
    // to find the earlier values.
    counters.applied[id] = entry.values.size();
    if (!entry.values.empty())
      scene.apply(entry.change(entry.values.size() - 1), SettingLevel::dialog);
  }
}

// Counts first and sets the scene afterwards, so a key changed three times is applied once, with
// its third value. A key still at 0 is skipped, not unset: a value it already has at the dialog
// level stays.
void apply_dialog_up_to(const DialogScript& dialog, std::size_t last_block,
                        ChangeCounters& counters, SceneSettings& scene) {
  counters = fresh_counters(dialog);
  const auto count = [&](ChangeSet set) {
    for (const KeyId key : set) {
      const auto id = static_cast<std::size_t>(key);
      std::size_t& n = counters.applied[id];
      if (n < dialog.changes[id].values.size()) ++n;
    }
  };
  for (std::size_t b = 0; b <= last_block && b < dialog.blocks.size(); ++b) {
    for (const DialogLine& line : dialog.blocks[b].lines) count(line.changes);
    count(dialog.blocks[b].trailing_changes);
  }
  for (std::size_t id = 0; id < counters.applied.size(); ++id) {
    if (counters.applied[id] > 0) {
      apply_numbered(dialog, static_cast<KeyId>(id), counters.applied[id], scene);
    }
  }
}

ReadingState enter_dialog(EventId event, const DialogScript& dialog, SceneSettings& scene) {
  ReadingState reading;
  reading.event = event;
  reading.counters = fresh_counters(dialog);
  start_block(reading, dialog, scene);
  return reading;
}

ReadingState enter_dialog_at_end(EventId event, const DialogScript& dialog, SceneSettings& scene) {
  assert(!dialog.blocks.empty());
  ReadingState reading;
  reading.event = event;
  reading.block = dialog.blocks.size() - 1;
  apply_whole_dialog(dialog, reading.counters, scene);
  // The reveal keeps its default, not revealing, which means a complete block: the next forward
  // step leaves the dialog.
  return reading;
}

ChangeCounters choose_dialog(const DialogScript& dialog, SceneSettings& scene) {
  ChangeCounters counters = fresh_counters(dialog);
  const DialogBlock& first = block_at(dialog, 0);
  if (!first.lines.empty()) apply_changes(first.lines[0].changes, dialog, counters, scene);
  return counters;
}

ReadingState enter_chosen_dialog(EventId event, const DialogScript& dialog, ChangeCounters counters,
                                 SceneSettings& scene) {
  ReadingState reading;
  reading.event = event;
  reading.counters = std::move(counters);
  const DialogBlock& first = block_at(dialog, 0);
  if (first.lines.size() >= 2) {
    apply_changes(first.lines[1].changes, dialog, reading.counters, scene);
    reading.reveal = {.revealing = true, .line = 1, .shown = 0};
  } else {
    apply_changes(first.trailing_changes, dialog, reading.counters, scene);
  }
  return reading;
}

DialogStep forward_in_dialog(ReadingState& reading, const DialogScript& dialog,
                             SceneSettings& scene) {
  reading.timer = 0;
  const DialogBlock& block = block_at(dialog, reading.block);
  if (reading.reveal.revealing) {
    reading.reveal.revealing = false;
    for (std::size_t line = reading.reveal.line + 1; line < block.lines.size(); ++line) {
      apply_changes(block.lines[line].changes, dialog, reading.counters, scene);
    }
    apply_changes(block.trailing_changes, dialog, reading.counters, scene);
    return DialogStep::stepped;
  }
  if (reading.block + 1 == dialog.blocks.size()) {
    // Cleared before the caller enters another dialog, so this one's values don't carry over into
    // it.
    scene.clear(SettingLevel::dialog);
    return DialogStep::left_dialog;
  }
  ++reading.block;
  start_block(reading, dialog, scene);
  return DialogStep::stepped;
}

DialogStep back_in_dialog(ReadingState& reading, const DialogScript& dialog, SceneSettings& scene) {
  // Block 0 is left at once, even in mid-reveal; clearing the whole level makes undoing its
  // changes one by one unnecessary.
  if (reading.block == 0) {
    scene.clear(SettingLevel::dialog);
    return DialogStep::left_dialog;
  }
  const DialogBlock& block = block_at(dialog, reading.block);
  if (reading.reveal.revealing) {
    for (std::size_t line = reading.reveal.line + 1; line-- > 0;) {
      if (line < block.lines.size()) {
        undo_changes(block.lines[line].changes, dialog, reading.counters, scene);
      }
    }
  } else {
    undo_changes(block.trailing_changes, dialog, reading.counters, scene);
    for (std::size_t line = block.lines.size(); line-- > 0;) {
      undo_changes(block.lines[line].changes, dialog, reading.counters, scene);
    }
  }
  reading.timer = 0;
  // The previous block needs no changes applied: with this block's taken back, the counters stand
  // where that block left them, and an empty reveal shows it complete.
  reading.reveal = {};
  --reading.block;
  return DialogStep::stepped;
}

void reveal_block(ReadingState& reading, const DialogScript& dialog, SceneSettings& scene,
                  const RevealTimes& times, float dt, const std::function<void()>& line_done) {
  const DialogBlock& block = block_at(dialog, reading.block);
  RevealState& reveal = reading.reveal;
  // Time is added even when nothing is being revealed, since the timer then serves auto mode.
  reading.timer += dt;
  // Each pass completes at most one line, so the loop ends after the block's lines.
  while (reveal.revealing) {
    if (reveal.line >= block.lines.size()) {
      reveal.revealing = false;
      break;
    }
    const RevealStepResult step =
        reveal_step(block.lines[reveal.line].text, reveal.shown, reading.timer, times.letter);
    reveal.shown = step.shown;
    reading.timer = step.timer;
    if (!step.complete) break;
    ++reveal.line;
    reveal.shown = 0;
    line_done();
    // The pause is a debt on the timer: 0.1 s left over and a pause of 0.5 s give -0.4, which the
    // `dt` of later calls has to make up.
    reading.timer -= times.line;
    // The next line's changes apply as soon as the line before is complete, ahead of the pause.
    if (reveal.line < block.lines.size()) {
      apply_changes(block.lines[reveal.line].changes, dialog, reading.counters, scene);
    } else {
      apply_changes(block.trailing_changes, dialog, reading.counters, scene);
      reveal.revealing = false;
      // Drops the pause just subtracted, so the auto-mode wait starts from 0.
      reading.timer = 0;
    }
  }
}

float paced_time(float time, float speed) {
  // The negated comparisons also catch a NaN, which fails every ordering test. Speed is tested
  // first, so a time of 0 at speed 0 is still infinite.
  if (!(speed > 0)) return std::numeric_limits<float>::infinity();
  if (!(time > 0)) return 0;
  return time / speed;
}

}  // namespace quillon
