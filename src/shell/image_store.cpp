#include "shell/image_store.hpp"

#include <SDL.h>
#include <SDL_image.h>
#include <fmt/core.h>
#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <utility>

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

enum class ImageFormat { png, jpeg, other };

ImageFormat sniff(std::FILE* file) {
  unsigned char head[8] = {};
  const std::size_t n = std::fread(head, 1, sizeof head, file);
  std::rewind(file);
  static constexpr unsigned char kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (n == 8 && std::memcmp(head, kPng, 8) == 0) return ImageFormat::png;
  if (n >= 3 && head[0] == 0xFF && head[1] == 0xD8 && head[2] == 0xFF) return ImageFormat::jpeg;
  return ImageFormat::other;
}

std::string too_large(std::uint64_t width, std::uint64_t height, int max_dimension) {
  return fmt::format("{}x{} pixels exceed the GPU's largest texture ({}x{})", width, height,
                     max_dimension, max_dimension);
}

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
  // the GPU could hold them.
  if (png.width > static_cast<std::uint32_t>(max_dimension) ||
      png.height > static_cast<std::uint32_t>(max_dimension)) {
    png_image_free(&png);
    return std::unexpected(too_large(png.width, png.height, max_dimension));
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

// Width and height from a JPEG's frame header, read before the decoder allocates anything;
// nothing when the file has no frame header before its first scan (the decoder then reports).
std::optional<std::pair<std::uint32_t, std::uint32_t>> jpeg_frame_size(std::FILE* file) {
  const auto byte = [file] { return std::fgetc(file); };
  const auto word = [&]() -> long {
    const int high = byte(), low = byte();
    return high == EOF || low == EOF ? -1 : high << 8 | low;
  };
  if (byte() != 0xFF || byte() != 0xD8) return std::nullopt;
  for (;;) {
    // The decoder passes over stray bytes before a marker, so this does too.
    int marker = byte();
    while (marker != 0xFF && marker != EOF) marker = byte();
    while (marker == 0xFF) marker = byte();  // fill bytes
    if (marker == EOF || marker == 0xD9 || marker == 0xDA) return std::nullopt;
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) continue;  // no length follows
    const long length = word();
    if (length < 2) return std::nullopt;
    // Start of frame: every 0xCn but the Huffman (C4), arithmetic-coding (CC) and reserved
    // (C8) markers. Precision, then height and width.
    if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
      if (byte() == EOF) return std::nullopt;
      const long height = word(), width = word();
      if (height < 0 || width < 0) return std::nullopt;
      return std::pair<std::uint32_t, std::uint32_t>(width, height);
    }
    if (std::fseek(file, length - 2, SEEK_CUR) != 0) return std::nullopt;
  }
}

std::expected<DecodedImage, std::string> decode_jpeg(std::FILE* file, int max_dimension) {
  const auto size = jpeg_frame_size(file);
  std::rewind(file);
  if (size && (size->first > static_cast<std::uint32_t>(max_dimension) ||
               size->second > static_cast<std::uint32_t>(max_dimension))) {
    return std::unexpected(too_large(size->first, size->second, max_dimension));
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
  switch (sniff(file.get())) {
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

std::expected<LoadedImage, std::string> ImageStore::load(const std::string& path) {
  auto decoded = decode_image(path, max_dimension_);
  if (!decoded) return std::unexpected(std::move(decoded).error());
  const auto id = static_cast<ImageId>(entries_.size());
  entries_.push_back({decoded->width, decoded->height, std::move(decoded->rgba)});
  return LoadedImage{id, entries_.back().width, entries_.back().height};
}

}  // namespace quillon
