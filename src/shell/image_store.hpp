// Decoded images of one canvas, by ImageId: PNG and JPEG files decoded to premultiplied RGBA on
// the CPU and kept until the renderer has uploaded them.
#pragma once

#include <cstdint>
#include <expected>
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

class ImageStore {
 public:
  // Images wider or taller than `max_dimension` pixels (the GPU's texture limit) are refused.
  explicit ImageStore(int max_dimension) : max_dimension_(max_dimension) {}

  [[nodiscard]] std::expected<LoadedImage, std::string> load(const std::string& path);

  struct Entry {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pending_rgba;  // emptied once uploaded
  };
  // Index i holds ImageId i.
  std::vector<Entry>& entries() { return entries_; }

 private:
  int max_dimension_;
  std::vector<Entry> entries_;
};

}  // namespace quillon
