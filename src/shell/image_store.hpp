// Decoded images of one canvas, by ImageId: PNG and JPEG files decoded to premultiplied RGBA on
// the CPU, with their mipmaps, and kept until the renderer has uploaded them; released images,
// whose textures the renderer then deletes. Images a first frame needs can be decoded ahead, on
// other threads, while the window comes up.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <expected>
#include <map>
#include <new>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "canvas/canvas.hpp"

namespace quillon {

// Pixel memory that may be refused. A picture the system cannot find the memory for fails to
// load ("Out of memory") instead of ending the program, which every other allocation does: the
// allocation throws std::bad_alloc itself, without the new-handler, and the decoder catches it.
template <typename T>
struct PixelAllocator {
  using value_type = T;
  PixelAllocator() = default;
  template <typename U>
  PixelAllocator(const PixelAllocator<U>&) {}
  T* allocate(std::size_t n) {
    if (void* memory = std::malloc(n * sizeof(T))) return static_cast<T*>(memory);
    throw std::bad_alloc();
  }
  void deallocate(T* memory, std::size_t) { std::free(memory); }
  template <typename U>
  friend bool operator==(const PixelAllocator&, const PixelAllocator<U>&) {
    return true;
  }
};
using PixelBytes = std::vector<std::uint8_t, PixelAllocator<std::uint8_t>>;

struct DecodedImage {
  int width = 0;
  int height = 0;
  PixelBytes rgba;  // premultiplied, rows top to bottom, 4 bytes a pixel
};

// The error of a picture whose pixels the system has no memory for.
inline constexpr std::string_view kOutOfMemoryText = "Out of memory";

// Decodes a PNG or JPEG file; any other content is refused, and so is an image wider or taller
// than `max_dimension` pixels, before its pixels are decoded. The error is the decoder's text.
[[nodiscard]] std::expected<DecodedImage, std::string> decode_image(const std::string& path,
                                                                    int max_dimension);

// An image as the GPU takes it: the decoded picture and the smaller levels of its mipmap chain.
struct TextureImage {
  DecodedImage base;
  std::vector<DecodedImage> mipmaps;  // levels 1, 2, ... down to 1x1
};

// decode_image and the mipmaps, once `room` has agreed to hold what the header announces.
[[nodiscard]] std::expected<TextureImage, std::string> decode_texture_image(const std::string& path,
                                                                            int max_dimension,
                                                                            ImageRoom& room);
[[nodiscard]] inline std::expected<TextureImage, std::string> decode_texture_image(
    const std::string& path, int max_dimension) {
  AnyImageRoom room;
  return decode_texture_image(path, max_dimension, room);
}

// Images decoded before the canvas asks for them, by the file path it will ask with.
struct PredecodedImages {
  std::map<std::string, TextureImage, std::less<>> images;
};

// Decodes the files side by side on threads of its own (any thread may call it; the image
// libraries must have been set up first, see prepare_window_environment). Only the first files
// whose images together hold at most `max_bytes` (image_bytes of the sizes their headers
// announce) are decoded: the rest would find no room when they are loaded. A file that fails
// or is left out is decoded, or reported, as it always is when it is loaded.
[[nodiscard]] PredecodedImages predecode_images(std::span<const std::string> files,
                                                std::size_t max_bytes);

class ImageStore {
 public:
  // Images wider or taller than `max_dimension` pixels (the GPU's texture limit) are refused.
  explicit ImageStore(int max_dimension) : max_dimension_(max_dimension) {}

  // Decodes the file, or takes it from the images handed to adopt, once `room` has agreed to
  // hold it.
  [[nodiscard]] std::expected<LoadedImage, std::string> load(const std::string& path,
                                                             ImageRoom& room);
  [[nodiscard]] std::expected<LoadedImage, std::string> load(const std::string& path) {
    AnyImageRoom room;
    return load(path, room);
  }
  // Frees the image's pixels; the renderer deletes its texture before the next frame. Its id is
  // never given out again, so a frame that still shows it cannot be mistaken for one showing
  // another image.
  void release(ImageId image);
  bool holds(ImageId image) const { return entries_.contains(image); }

  // Images decoded ahead; load takes each once. One larger than the GPU allows is decoded
  // again when it is loaded, so that it is refused with the usual text.
  void adopt(PredecodedImages images) { predecoded_ = std::move(images); }

  struct Entry {
    int width = 0;
    int height = 0;
    PixelBytes pending_rgba;  // emptied once uploaded
    std::vector<DecodedImage> pending_mipmaps;

    // Frees the pixels once the texture holds them. Assigning {} would only clear the vectors
    // and keep their memory (the initializer-list assignment keeps the capacity).
    void drop_pixels() {
      pending_rgba = PixelBytes();
      pending_mipmaps = std::vector<DecodedImage>();
    }
  };
  // The images held: loaded and not released.
  std::map<ImageId, Entry>& entries() { return entries_; }
  // The bytes of decoded pixels the store holds on the CPU: those waiting to be uploaded and
  // those decoded ahead and not taken yet.
  std::size_t pixel_bytes() const;

  // What the renderer takes before each frame: the images loaded since the last call (their
  // pixels wait in their entries) and those released since (their textures go). Images decoded
  // ahead that the first frame did not take are let go then: they would be held for good, and
  // one asked for later is decoded from its file as usual.
  struct Changes {
    std::vector<ImageId> loaded;
    std::vector<ImageId> released;
  };
  Changes take_changes() {
    predecoded_ = {};
    return std::exchange(changes_, {});
  }

 private:
  int max_dimension_;
  std::uint32_t next_id_ = 0;
  std::map<ImageId, Entry> entries_;
  Changes changes_;
  PredecodedImages predecoded_;
};

}  // namespace quillon
