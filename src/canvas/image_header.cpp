/*
 * Finds an image's pixel size by reading only its header, so that a picture can be refused before
 * memory is spent on decoding it. read_image_size drives the rest: it opens the file, picks a
 * parser by signature, and hands the size that parser finds to image_size_refusal. The functions
 * share one FILE position, so the sniffer rewinds and each parser then reads forward from the
 * first byte. A header that is cut short gives no size.
 */
#include "canvas/image_header.hpp"

#include <fmt/core.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <utility>

#include "util/files.hpp"

namespace quillon {
namespace {

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

constexpr unsigned char kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// Each byte is widened to 32 unsigned bits before its shift, since a byte of 0x80 or more promoted
// to int would not fit once shifted by 24. The bytes 00 00 01 00 give 256.
std::uint32_t big_endian(const unsigned char* bytes) {
  return std::uint32_t{bytes[0]} << 24 | std::uint32_t{bytes[1]} << 16 |
         std::uint32_t{bytes[2]} << 8 | std::uint32_t{bytes[3]};
}

}  // namespace

ImageFormat sniff_image_format(std::FILE* file) {
  unsigned char head[8] = {};
  const std::size_t n = std::fread(head, 1, sizeof head, file);
  std::rewind(file);
  if (n == 8 && std::memcmp(head, kPngSignature, 8) == 0) return ImageFormat::png;
  if (n >= 3 && head[0] == 0xFF && head[1] == 0xD8 && head[2] == 0xFF) return ImageFormat::jpeg;
  return ImageFormat::other;
}

std::optional<AnnouncedSize> png_header_size(std::FILE* file) {
  // Signature, then the IHDR chunk: length 13, type, width, height.
  unsigned char head[24] = {};
  if (std::fread(head, 1, sizeof head, file) != sizeof head) return std::nullopt;
  if (std::memcmp(head, kPngSignature, 8) != 0 || big_endian(head + 8) != 13 ||
      std::memcmp(head + 12, "IHDR", 4) != 0) {
    return std::nullopt;
  }
  // The chunk's data starts at byte 16: 8 bytes of signature, 4 of length and 4 of type come
  // before it.
  return AnnouncedSize{big_endian(head + 16), big_endian(head + 20)};
}

std::optional<AnnouncedSize> jpeg_frame_size(std::FILE* file) {
  const auto byte = [file] { return std::fgetc(file); };
  const auto word = [&]() -> long {
    const int high = byte(), low = byte();
    // -1 cannot be mistaken for a value, as two bytes give 0 to 65535. The bytes are read in
    // separate declarators, which fixes their order.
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
      return AnnouncedSize{static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height)};
    }
    // The length counts its own two bytes, already read, so a length of 16 leaves 14 to skip.
    // Seeking past the end of the file may succeed; the next byte() then gives EOF and ends the
    // loop.
    if (std::fseek(file, length - 2, SEEK_CUR) != 0) return std::nullopt;
  }
}

std::optional<std::string> image_size_refusal(AnnouncedSize size, int max_dimension) {
  if (size.width > static_cast<std::uint32_t>(max_dimension) ||
      size.height > static_cast<std::uint32_t>(max_dimension)) {
    return fmt::format("{}x{} pixels exceed the GPU's largest texture ({}x{})", size.width,
                       size.height, max_dimension, max_dimension);
  }
  // The product is taken in 64 bits because two 32-bit sides can overflow 32. 16384x4096 is
  // exactly the limit and passes; 16384x4097 is refused.
  if (std::uint64_t{size.width} * size.height > kMaxImagePixels) {
    return fmt::format("{}x{} pixels exceed the largest image that is decoded ({} pixels)",
                       size.width, size.height, kMaxImagePixels);
  }
  return std::nullopt;
}

std::expected<AnnouncedSize, std::string> read_image_size(const std::string& path,
                                                          int max_dimension) {
  FilePtr file(std::fopen(path.c_str(), "rb"));
  if (!file) return std::unexpected(os_error_text(errno));
  std::optional<AnnouncedSize> size;
  switch (sniff_image_format(file.get())) {
    case ImageFormat::png:
      size = png_header_size(file.get());
      if (!size) return std::unexpected(std::string("PNG file without an image header"));
      break;
    case ImageFormat::jpeg:
      size = jpeg_frame_size(file.get());
      if (!size) return std::unexpected(std::string("JPEG file without a frame header"));
      break;
    case ImageFormat::other:
      return std::unexpected(std::string("Unsupported image format"));
  }
  if (auto refusal = image_size_refusal(*size, max_dimension)) {
    return std::unexpected(std::move(*refusal));
  }
  return *size;
}

}  // namespace quillon
