// The small picture each save leaves beside its slot file ("3.png" beside "3.sav"): the screen
// as the reader saw it without menus, about a sixth of the window each way, as a PNG. The
// picture only shows in the save and load lists; a slot never depends on it, so writing one can
// fail without the save failing.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "canvas/picture.hpp"
#include "player/state/save_slots.hpp"
#include "util/geometry.hpp"

namespace quillon {

// The window is divided by this in each dimension for a save's picture.
inline constexpr int kSavePictureScale = 6;

// The picture's size for a window of `window` pixels: each side divided by kSavePictureScale,
// rounded, at least 1.
PixelSize save_picture_size(PixelSize window);

// "quick.png", or "{n}.png" for a numbered slot.
std::string picture_file_name(SaveSlot slot);
// The slot's picture joined to the save directory, as slot_path joins the slot file.
std::string picture_path(const std::string& save_dir, SaveSlot slot);

// The picture as the bytes of an opaque 8-bit RGB PNG (alpha is dropped: the screen is opaque);
// the encoder's message on failure.
std::expected<std::string, std::string> encode_png(const Picture& picture);

// Replaces the slot's picture as a whole (a temporary file renamed over it, never through a
// link), after taking away temporary files of earlier picture writes that did not finish. The
// system's or the encoder's message on failure; the old picture is then removed, so that no
// picture of an older save stands beside the new one.
std::expected<void, std::string> write_save_picture(const std::string& save_dir, SaveSlot slot,
                                                    const Picture& picture);

// Removes the slot's picture when it is a regular file (a failure leaves it; nothing is
// reported).
void remove_save_picture(const std::string& save_dir, SaveSlot slot);

// The slot's picture file when it is a regular file of its own (not a link, a directory or a
// device: the same rule as the slot files); none otherwise.
std::optional<std::string> existing_save_picture(const std::string& save_dir, SaveSlot slot);

}  // namespace quillon
