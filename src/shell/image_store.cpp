#include "shell/image_store.hpp"

#include <SDL.h>
#include <SDL_image.h>
#include <fmt/core.h>
#include <png.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <memory>
#include <optional>
#include <thread>
#include <utility>

#include "canvas/image_header.hpp"
#include "shell/mipmaps.hpp"
#include "util/files.hpp"

namespace quillon {
namespace {

struct SurfaceDeleter {
  void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// Sizes `bytes` to `size`; false when the memory cannot be had.
bool allocate_pixels(PixelBytes& bytes, std::size_t size) {
  try {
    bytes.resize(size);
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

// Why an image of `size` is not decoded: beyond the GPU's limit or the pixel budget, or no room
// for it. Nothing when it may be.
std::optional<std::string> size_refusal(AnnouncedSize size, int max_dimension, ImageRoom& room) {
  if (auto refusal = image_size_refusal(size, max_dimension)) return refusal;
  return room.make_room(static_cast<int>(size.width), static_cast<int>(size.height));
}

// libpng's simplified reader keeps its warnings to itself (the classic one prints them on
// standard error), and its error text is the message.
std::expected<DecodedImage, std::string> decode_png(std::FILE* file, int max_dimension,
                                                    ImageRoom& room) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_stdio(&png, file) == 0) {
    std::string message = png.message;
    png_image_free(&png);
    return std::unexpected(message);
  }
  // The header alone can announce gigabytes of pixels; nothing is allocated for them unless
  // the GPU could hold them and they are within the pixel budget.
  if (auto refusal = size_refusal({png.width, png.height}, max_dimension, room)) {
    png_image_free(&png);
    return std::unexpected(std::move(*refusal));
  }
  png.format = PNG_FORMAT_RGBA;
  DecodedImage image{static_cast<int>(png.width), static_cast<int>(png.height), {}};
  if (!allocate_pixels(image.rgba, PNG_IMAGE_SIZE(png))) {
    png_image_free(&png);
    return std::unexpected(std::string(kOutOfMemoryText));
  }
  if (png_image_finish_read(&png, nullptr, image.rgba.data(), 0, nullptr) == 0) {
    std::string message = png.message;
    png_image_free(&png);
    return std::unexpected(message);
  }
  return image;
}

std::expected<DecodedImage, std::string> decode_jpeg(std::FILE* file, int max_dimension,
                                                     ImageRoom& room) {
  const auto size = jpeg_frame_size(file);
  std::rewind(file);
  if (!size) return std::unexpected(std::string("JPEG file without a frame header"));
  if (auto refusal = size_refusal(*size, max_dimension, room)) {
    return std::unexpected(std::move(*refusal));
  }
  SDL_RWops* stream = SDL_RWFromFP(file, SDL_FALSE);
  if (stream == nullptr) return std::unexpected(std::string(SDL_GetError()));
  SurfacePtr loaded(IMG_LoadJPG_RW(stream));
  SDL_RWclose(stream);
  if (!loaded) return std::unexpected(std::string(SDL_GetError()));
  // Converted straight into the image's own pixels: a converted copy of the surface beside them
  // would hold as much again while the picture is made.
  DecodedImage image{loaded->w, loaded->h, {}};
  const std::size_t row_bytes = static_cast<std::size_t>(image.width) * 4;
  if (!allocate_pixels(image.rgba, row_bytes * static_cast<std::size_t>(image.height))) {
    return std::unexpected(std::string(kOutOfMemoryText));
  }
  if (SDL_ISPIXELFORMAT_INDEXED(loaded->format->format)) {
    // SDL converts pixels with a palette only surface to surface.
    SurfacePtr rgba(SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_ABGR8888, 0));
    if (!rgba) return std::unexpected(std::string(SDL_GetError()));
    loaded = std::move(rgba);
  }
  SDL_LockSurface(loaded.get());
  const int converted = SDL_ConvertPixels(image.width, image.height, loaded->format->format,
                                          loaded->pixels, loaded->pitch, SDL_PIXELFORMAT_ABGR8888,
                                          image.rgba.data(), static_cast<int>(row_bytes));
  SDL_UnlockSurface(loaded.get());
  if (converted != 0) return std::unexpected(std::string(SDL_GetError()));
  return image;
}

// Premultiplied, so that filtering at the edges of transparent parts does not darken them.
void premultiply(DecodedImage& image) {
  for (std::size_t i = 0; i < image.rgba.size(); i += 4) {
    const unsigned alpha = image.rgba[i + 3];
    if (alpha == 255) continue;
    for (std::size_t c = 0; c < 3; ++c) {
      image.rgba[i + c] = static_cast<std::uint8_t>((image.rgba[i + c] * alpha + 127) / 255);
    }
  }
}

std::expected<DecodedImage, std::string> decode(const std::string& path, int max_dimension,
                                                ImageRoom& room) {
  FilePtr file(std::fopen(path.c_str(), "rb"));
  if (!file) return std::unexpected(os_error_text(errno));
  std::expected<DecodedImage, std::string> image;
  switch (sniff_image_format(file.get())) {
    case ImageFormat::png:
      image = decode_png(file.get(), max_dimension, room);
      break;
    case ImageFormat::jpeg:
      image = decode_jpeg(file.get(), max_dimension, room);
      break;
    case ImageFormat::other:
      return std::unexpected(std::string("Unsupported image format"));
  }
  if (image) premultiply(*image);
  return image;
}

}  // namespace

std::expected<DecodedImage, std::string> decode_image(const std::string& path, int max_dimension) {
  AnyImageRoom room;
  return decode(path, max_dimension, room);
}

std::expected<TextureImage, std::string> decode_texture_image(const std::string& path,
                                                              int max_dimension, ImageRoom& room) {
  auto decoded = decode(path, max_dimension, room);
  if (!decoded) return std::unexpected(std::move(decoded).error());
  TextureImage image{std::move(*decoded), {}};
  try {
    image.mipmaps = make_mipmaps(image.base);
  } catch (const std::bad_alloc&) {
    return std::unexpected(std::string(kOutOfMemoryText));
  }
  return image;
}

PredecodedImages predecode_images(std::span<const std::string> all_files, std::size_t max_bytes) {
  // The GPU's limit is not known yet; the pixel budget still holds, and the store checks the
  // limit when it takes an image.
  constexpr int kAnyDimension = INT_MAX;
  std::size_t count = 0;
  for (std::size_t held = 0; count < all_files.size(); ++count) {
    const auto size = read_image_size(all_files[count], kAnyDimension);
    if (size) held += image_bytes(static_cast<int>(size->width), static_cast<int>(size->height));
    if (held > max_bytes) break;
  }
  const std::span<const std::string> files = all_files.first(count);
  std::vector<std::optional<TextureImage>> decoded(files.size());
  std::atomic<std::size_t> next{0};
  const auto work = [&] {
    for (std::size_t i; (i = next.fetch_add(1)) < files.size();) {
      if (auto image = decode_texture_image(files[i], kAnyDimension)) {
        decoded[i] = std::move(*image);
      }
    }
  };
  const std::size_t helpers =
      std::min<std::size_t>({files.size(), std::max(std::thread::hardware_concurrency(), 1u), 8});
  std::vector<std::thread> threads;
  for (std::size_t t = 1; t < helpers; ++t) threads.emplace_back(work);
  work();
  for (std::thread& thread : threads) thread.join();
  PredecodedImages out;
  for (std::size_t i = 0; i < files.size(); ++i) {
    if (decoded[i]) out.images.insert_or_assign(files[i], std::move(*decoded[i]));
  }
  return out;
}

std::expected<LoadedImage, std::string> ImageStore::load(const std::string& path, ImageRoom& room) {
  std::expected<TextureImage, std::string> image;
  const auto ahead = predecoded_.images.find(path);
  if (ahead != predecoded_.images.end() && ahead->second.base.width <= max_dimension_ &&
      ahead->second.base.height <= max_dimension_) {
    image = std::move(ahead->second);
    predecoded_.images.erase(ahead);
    if (auto refusal = room.make_room(image->base.width, image->base.height)) {
      return std::unexpected(std::move(*refusal));
    }
  } else {
    image = decode_texture_image(path, max_dimension_, room);
  }
  if (!image) return std::unexpected(std::move(image).error());
  const auto id = static_cast<ImageId>(next_id_++);
  Entry& entry = entries_[id];
  entry = {image->base.width, image->base.height, std::move(image->base.rgba),
           std::move(image->mipmaps)};
  changes_.loaded.push_back(id);
  return LoadedImage{id, entry.width, entry.height};
}

std::size_t ImageStore::pixel_bytes() const {
  // By capacity: what the vectors hold, not what they are sized to.
  const auto held = [](const PixelBytes& base, const std::vector<DecodedImage>& levels) {
    std::size_t bytes = base.capacity();
    for (const DecodedImage& level : levels) bytes += level.rgba.capacity();
    return bytes;
  };
  std::size_t bytes = 0;
  for (const auto& [id, entry] : entries_) bytes += held(entry.pending_rgba, entry.pending_mipmaps);
  for (const auto& [path, image] : predecoded_.images)
    bytes += held(image.base.rgba, image.mipmaps);
  return bytes;
}

void ImageStore::release(ImageId image) {
  if (entries_.erase(image) > 0) changes_.released.push_back(image);
}

}  // namespace quillon
