// What the first bytes of an image file tell: PNG or JPEG, and the size it announces. The
// window's canvas checks the size before decoding; the recording canvas needs nothing more.
#pragma once

#include <cstdint>
#include <cstdio>
#include <expected>
#include <optional>
#include <string>

namespace quillon {

enum class ImageFormat : std::uint8_t { png, jpeg, other };

// The format from the file's signature; the file is rewound afterwards.
ImageFormat sniff_image_format(std::FILE* file);

struct AnnouncedSize {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

// The size in a PNG's IHDR chunk, which must follow the signature; nothing when it does not.
// Reads from the file's current position (the start of the file).
[[nodiscard]] std::optional<AnnouncedSize> png_header_size(std::FILE* file);
// The size in a JPEG's frame header, read before a decoder allocates anything; nothing when the
// file has no frame header before its first scan. Reads from the start of the file.
[[nodiscard]] std::optional<AnnouncedSize> jpeg_frame_size(std::FILE* file);

// The most pixels an image may have (8192x8192). A few hundred bytes of JPEG or PNG can
// announce a picture of gigabytes, and within the GPU's texture limit a decoder would still
// allocate them all; the header is checked against this before anything is decoded.
inline constexpr std::uint64_t kMaxImagePixels = std::uint64_t{1} << 26;

// Why an image of `size` is not loaded: wider or taller than `max_dimension` pixels, or more
// than kMaxImagePixels pixels in all. Nothing when it may be.
std::optional<std::string> image_size_refusal(AnnouncedSize size, int max_dimension);

// The size of the PNG or JPEG file at `path` from its header alone, or why it cannot be loaded:
// the system's text, "Unsupported image format", a header that announces no size, or a size
// that image_size_refusal refuses. A file broken past its header is not noticed.
[[nodiscard]] std::expected<AnnouncedSize, std::string> read_image_size(const std::string& path,
                                                                        int max_dimension);

}  // namespace quillon
