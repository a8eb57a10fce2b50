/*
 * Keeps one PNG per save slot: encoding, writing, lookup and removal. The writer, the lookup and
 * the removal all build the path with picture_path, so they agree on one file per slot. The
 * picture is encoded wholly in memory before its file is touched, and a failure in either step
 * ends in the removal of the slot's old picture.
 */
#include "player/state/save_picture.hpp"

#include <fmt/core.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <optional>

#include "util/files.hpp"
#include "util/paths.hpp"

namespace quillon {

PixelSize save_picture_size(PixelSize window) {
  // A 1280x720 window gives 213x120 (213.33 rounds down). A side of 2 pixels would round to 0,
  // which encode_png refuses, hence the floor of 1.
  const auto side = [](int pixels) {
    return std::max(1,
                    static_cast<int>(std::lround(static_cast<double>(pixels) / kSavePictureScale)));
  };
  return {side(window.width), side(window.height)};
}

std::string picture_file_name(SaveSlot slot) {
  if (slot.is_quick()) return "quick.png";
  return fmt::format("{}.png", slot.number());
}

std::string picture_path(const std::string& save_dir, SaveSlot slot) {
  return join_path(save_dir, picture_file_name(slot));
}

std::expected<std::string, std::string> encode_png(const Picture& picture) {
  const PixelSize size = picture.size;
  // The width is widened first so that the product is not computed in int. A 213x120 picture must
  // hold exactly 102240 bytes; the loop below reads four at a time and relies on this to stay in
  // bounds.
  if (size.width <= 0 || size.height <= 0 ||
      picture.rgba.size() != static_cast<std::size_t>(size.width) * size.height * 4) {
    return std::unexpected(std::string("Empty picture"));
  }
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  png.width = static_cast<png_uint_32>(size.width);
  png.height = static_cast<png_uint_32>(size.height);
  png.format = PNG_FORMAT_RGBA;
  // The simplified writer turns RGBA into RGB when asked for a format without alpha only by
  // compositing; dropping the channel here keeps the colours exact.
  std::vector<std::uint8_t> rgb;
  rgb.reserve(picture.rgba.size() / 4 * 3);
  for (std::size_t i = 0; i < picture.rgba.size(); i += 4) {
    rgb.insert(rgb.end(), {picture.rgba[i], picture.rgba[i + 1], picture.rgba[i + 2]});
  }
  png.format = PNG_FORMAT_RGB;
  png_alloc_size_t bytes = 0;
  // Without a buffer libpng only works out the size needed and stores it in bytes. The row stride
  // of 0 stands for tightly packed rows, as rgb has them.
  if (png_image_write_to_memory(&png, nullptr, &bytes, 0, rgb.data(), 0, nullptr) == 0) {
    std::string message = png.message;
    png_image_free(&png);
    return std::unexpected(std::move(message));
  }
  std::string out(bytes, '\0');
  if (png_image_write_to_memory(&png, out.data(), &bytes, 0, rgb.data(), 0, nullptr) == 0) {
    std::string message = png.message;
    png_image_free(&png);
    return std::unexpected(std::move(message));
  }
  out.resize(bytes);
  return out;
}

std::expected<void, std::string> write_save_picture(const std::string& save_dir, SaveSlot slot,
                                                    const Picture& picture) {
  std::array<std::string, kSlotCount> pictures;
  for (std::size_t i = 0; i < kSlotCount; ++i) pictures[i] = picture_file_name(SaveSlot::at(i));
  // The names of all slots are passed, so a leftover of another slot's picture goes too.
  remove_abandoned_temporaries(save_dir, pictures);
  const std::string path = picture_path(save_dir, slot);
  auto bytes = encode_png(picture);
  // A failed encoding skips the write and passes its message on, so both kinds of failure reach
  // the removal below.
  std::expected<void, std::string> written =
      bytes ? write_file_atomically(path, *bytes, LinkHandling::refuse)
            : std::unexpected(bytes.error());
  if (!written) remove_save_picture(save_dir, slot);
  return written;
}

void remove_save_picture(const std::string& save_dir, SaveSlot slot) {
  const std::string path = picture_path(save_dir, slot);
  struct stat info {};
  // Only a picture the player could have written: a link or anything else by that name is left
  // as it is, as a link in a slot's place is (and the lists show no picture for it).
  if (::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode)) ::unlink(path.c_str());
}

std::optional<std::string> existing_save_picture(const std::string& save_dir, SaveSlot slot) {
  std::string path = picture_path(save_dir, slot);
  struct stat info {};
  // lstat looks at the link itself, so even a link to a regular file fails S_ISREG.
  if (::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  return path;
}

}  // namespace quillon
