// The history file beside each save slot ("quick.history", "3.history"): written after the slot,
// as a whole or not at all, and read after a load. A history is a comfort, never a condition of
// a load: a missing file is an empty history, a damaged one too (with one line saying so).
#pragma once

#include <string>
#include <vector>

#include "player/state/reading_history.hpp"
#include "player/state/save_slots.hpp"
#include "util/diagnostics.hpp"

namespace quillon {

// "quick.history", or "{n}.history" for a numbered slot.
std::string history_file_name(SaveSlot slot);
// The slot's history file joined to the save directory, as slot_path joins the slot's file.
std::string history_path(const std::string& save_dir, SaveSlot slot);

// Replaces the file at `path` by the history, or leaves it as it was: "Failed to write history:
// {}" with the system's reason. The save directory exists (the slot was just written into it).
bool write_history_file(const std::string& path, const ReadingHistory& history,
                        Diagnostics& diagnostics);

// The entries of the file at `path`, checked against the story's dialogs. No file gives none,
// silently (saves made before histories were kept have none); a file that cannot be read or is
// not a history of this story gives none with "Failed to read history: {}".
std::vector<HistoryEntry> read_history_file(const std::string& path, const EventDialogs& dialogs,
                                            Diagnostics& diagnostics);

}  // namespace quillon
