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
#include <cstring>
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

// libpng's simplified reader keeps its warnings to itself (the classic one prints them on
// standard error), and its error text is the message.
std::expected<DecodedImage, std::string> decode_png(std::FILE* file, int max_dimension) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_stdio(&png, file) == 0) {
    std::string message = png.message;
    png_image_free(&png);
    return std::unexpected(message);
  }
  // The header alone can announce gigabytes of pixels; nothing is allocated for them unless
  // the GPU could hold them and they are within the pixel budget.
  if (auto refusal = image_size_refusal({png.width, png.height}, max_dimension)) {
    png_image_free(&png);
    return std::unexpected(std::move(*refusal));
  }
  png.format = PNG_FORMAT_RGBA;
  DecodedImage image{static_cast<int>(png.width), static_cast<int>(png.height), {}};
  image.rgba.resize(PNG_IMAGE_SIZE(png));
  if (png_image_finish_read(&png, nullptr, image.rgba.data(), 0, nullptr) == 0) {
    std::string message = png.message;
    png_image_free(&png);
    return std::unexpected(message);
  }
  return image;
}

std::expected<DecodedImage, std::string> decode_jpeg(std::FILE* file, int max_dimension) {
  const auto size = jpeg_frame_size(file);
  std::rewind(file);
  if (!size) return std::unexpected(std::string("JPEG file without a frame header"));
  if (auto refusal = image_size_refusal(*size, max_dimension)) {
    return std::unexpected(std::move(*refusal));
  }
  SDL_RWops* stream = SDL_RWFromFP(file, SDL_FALSE);
  if (stream == nullptr) return std::unexpected(std::string(SDL_GetError()));
  SurfacePtr loaded(IMG_LoadJPG_RW(stream));
  SDL_RWclose(stream);
  if (!loaded) return std::unexpected(std::string(SDL_GetError()));
  SurfacePtr rgba(SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_ABGR8888, 0));
  if (!rgba) return std::unexpected(std::string(SDL_GetError()));
  DecodedImage image{rgba->w, rgba->h, {}};
  const std::size_t row_bytes = static_cast<std::size_t>(image.width) * 4;
  image.rgba.resize(row_bytes * image.height);
  SDL_LockSurface(rgba.get());
  for (int row = 0; row < image.height; ++row) {
    std::memcpy(image.rgba.data() + row * row_bytes,
                static_cast<const std::uint8_t*>(rgba->pixels) + row * rgba->pitch, row_bytes);
  }
  SDL_UnlockSurface(rgba.get());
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

}  // namespace

std::expected<DecodedImage, std::string> decode_image(const std::string& path, int max_dimension) {
  FilePtr file(std::fopen(path.c_str(), "rb"));
  if (!file) return std::unexpected(os_error_text(errno));
  std::expected<DecodedImage, std::string> image;
  switch (sniff_image_format(file.get())) {
    case ImageFormat::png:
      image = decode_png(file.get(), max_dimension);
      break;
    case ImageFormat::jpeg:
      image = decode_jpeg(file.get(), max_dimension);
      break;
    case ImageFormat::other:
      return std::unexpected(std::string("Unsupported image format"));
  }
  if (image) premultiply(*image);
  return image;
}

std::expected<TextureImage, std::string> decode_texture_image(const std::string& path,
                                                              int max_dimension) {
  auto decoded = decode_image(path, max_dimension);
  if (!decoded) return std::unexpected(std::move(decoded).error());
  TextureImage image{std::move(*decoded), {}};
  image.mipmaps = make_mipmaps(image.base);
  return image;
}

PredecodedImages predecode_images(std::span<const std::string> files) {
  // The GPU's limit is not known yet; the pixel budget still holds, and the store checks the
  // limit when it takes an image.
  constexpr int kAnyDimension = INT_MAX;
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

std::expected<LoadedImage, std::string> ImageStore::load(const std::string& path) {
  std::expected<TextureImage, std::string> image;
  const auto ahead = predecoded_.images.find(path);
  if (ahead != predecoded_.images.end() && ahead->second.base.width <= max_dimension_ &&
      ahead->second.base.height <= max_dimension_) {
    image = std::move(ahead->second);
    predecoded_.images.erase(ahead);
  } else {
    image = decode_texture_image(path, max_dimension_);
  }
  if (!image) return std::unexpected(std::move(image).error());
  const auto id = static_cast<ImageId>(entries_.size());
  entries_.push_back({image->base.width, image->base.height, std::move(image->base.rgba),
                      std::move(image->mipmaps)});
  return LoadedImage{id, entries_.back().width, entries_.back().height};
}

}  // namespace quillon
