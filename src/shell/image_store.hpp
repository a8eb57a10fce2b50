// Decoded images of one canvas, by ImageId: PNG and JPEG files decoded to premultiplied RGBA on
// the CPU, with their mipmaps, and kept until the renderer has uploaded them. Images a first
// frame needs can be decoded ahead, on other threads, while the window comes up.
#pragma once

#include <cstdint>
#include <expected>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "canvas/canvas.hpp"

namespace quillon {

struct DecodedImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;  // premultiplied, rows top to bottom, 4 bytes a pixel
};

// Decodes a PNG or JPEG file; any other content is refused, and so is an image wider or taller
// than `max_dimension` pixels, before its pixels are decoded. The error is the decoder's text.
[[nodiscard]] std::expected<DecodedImage, std::string> decode_image(const std::string& path,
                                                                    int max_dimension);

// An image as the GPU takes it: the decoded picture and the smaller levels of its mipmap chain.
struct TextureImage {
  DecodedImage base;
  std::vector<DecodedImage> mipmaps;  // levels 1, 2, ... down to 1x1
};

// decode_image and the mipmaps.
[[nodiscard]] std::expected<TextureImage, std::string> decode_texture_image(const std::string& path,
                                                                            int max_dimension);

// Images decoded before the canvas asks for them, by the file path it will ask with.
struct PredecodedImages {
  std::map<std::string, TextureImage, std::less<>> images;
};

// Decodes the files side by side on threads of its own (any thread may call it; the image
// libraries must have been set up first, see prepare_window_environment). A file that fails is
// left out: loading it again when it is used reports it as it always does.
[[nodiscard]] PredecodedImages predecode_images(std::span<const std::string> files);

class ImageStore {
 public:
  // Images wider or taller than `max_dimension` pixels (the GPU's texture limit) are refused.
  explicit ImageStore(int max_dimension) : max_dimension_(max_dimension) {}

  // Decodes the file, or takes it from the images handed to adopt.
  [[nodiscard]] std::expected<LoadedImage, std::string> load(const std::string& path);

  // Images decoded ahead; load takes each once. One larger than the GPU allows is decoded
  // again when it is loaded, so that it is refused with the usual text.
  void adopt(PredecodedImages images) { predecoded_ = std::move(images); }

  struct Entry {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pending_rgba;  // emptied once uploaded
    std::vector<DecodedImage> pending_mipmaps;
  };
  // Index i holds ImageId i.
  std::vector<Entry>& entries() { return entries_; }

 private:
  int max_dimension_;
  std::vector<Entry> entries_;
  PredecodedImages predecoded_;
};

}  // namespace quillon
