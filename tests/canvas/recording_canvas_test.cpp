// The test twin of the window's canvas: it records calls as values and measures with the real
// fonts; images are known from their headers alone.
#include "canvas/recording_canvas.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "canvas/image_header.hpp"
#include "support/temp_dir.hpp"

namespace quillon {
namespace {

TEST(RecordingCanvasTest, RecordsCallsWithRealMetrics) {
  auto canvas = RecordingCanvas::create({1280, 720});
  ASSERT_TRUE(canvas) << canvas.error();
  const TextStyle style{
      .font = FontSlot::mono, .size = 20, .color = Color::from_rgba(1, 2, 3, 255)};
  const float advance = canvas->text({10, 20}, "abc", style);
  EXPECT_FLOAT_EQ(advance, canvas->measure_text(FontSlot::mono, 20, "abc"));
  // The mono font advances 0.602 of the size for each character: 3 * 0.602 * 20 = 36.12.
  EXPECT_NEAR(advance, 3 * 0.602f * 20, 0.05f);
  canvas->fill_rounded_rect({1, 2, 3, 4}, 5, Color::from_rgba(9, 9, 9, 255));
  // The measure_text call between the two drawing calls leaves no record.
  ASSERT_EQ(canvas->calls().size(), 2u);
  EXPECT_EQ(std::get<recorded::Text>(canvas->calls()[0]),
            (recorded::Text{{10, 20}, "abc", style, advance}));
  EXPECT_EQ(std::get<recorded::FillRoundedRect>(canvas->calls()[1]),
            (recorded::FillRoundedRect{{1, 2, 3, 4}, 5, Color::from_rgba(9, 9, 9, 255)}));
  EXPECT_EQ(canvas->take_calls().size(), 2u);
  EXPECT_TRUE(canvas->calls().empty());
  // A width of 1000 holds the whole text, so the break falls at its end, 9 bytes in.
  EXPECT_EQ(canvas->break_text(FontSlot::default_regular, 20, "two words", 1000), 9u);
}

// Gives the value's bytes from the highest down: 640 becomes 00 00 02 80, and 11 in two bytes
// becomes 00 0B. The shift is signed so that the loop can end at -8.
std::string big_endian(std::uint32_t value, int bytes = 4) {
  std::string out;
  for (int shift = 8 * (bytes - 1); shift >= 0; shift -= 8)
    out += static_cast<char>(value >> shift);
  return out;
}

// The first bytes of a PNG: the signature and an IHDR chunk announcing the size.
std::string png_header(std::uint32_t width, std::uint32_t height) {
  // The chunk length 13 covers the width, the height and the five bytes after them (4 + 4 + 5).
  // Those five contain zeros, so the string needs its explicit length or it would end at the first
  // one. The checksum's place holds 0, so these cases need a reader that takes the size without
  // verifying it.
  return std::string("\x89PNG\r\n\x1a\n", 8) + big_endian(13) + "IHDR" + big_endian(width) +
         big_endian(height) + std::string("\x08\x06\0\0\0", 5) + big_endian(0);
}

// The first bytes of a JPEG: start of image, an application segment, then a baseline frame.
std::string jpeg_header(std::uint16_t width, std::uint16_t height) {
  // The application segment's length counts itself: 2 + 5 + 9 = 16, which a reader must skip to
  // reach the frame. In the frame the height comes before the width, the reverse of a PNG.
  return std::string("\xFF\xD8\xFF\xE0", 4) + big_endian(16, 2) + std::string("JFIF\0", 5) +
         std::string(9, '\1') + std::string("\xFF\xC0", 2) + big_endian(11, 2) + "\x08" +
         big_endian(height, 2) + big_endian(width, 2) + "\x01\x01\x11\x00";
}

TEST(ImageHeader, SizesAndRefusalsFromTheFirstBytes) {
  test_support::TempDir dir;
  const struct {
    std::string name;
    std::string bytes;
    std::uint32_t width, height;  // 0 x 0: refused with `error`
    std::string error;
  } cases[] = {
      {"a.png", png_header(640, 360), 640, 360, ""},
      {"b.jpg", jpeg_header(1920, 1080), 1920, 1080, ""},
      {"max.png", png_header(4096, 1), 4096, 1, ""},
      {"wide.png", png_header(4097, 10), 0, 0,
       "4097x10 pixels exceed the GPU's largest texture (4096x4096)"},
      {"tall.jpg", jpeg_header(8, 5000), 0, 0,
       "8x5000 pixels exceed the GPU's largest texture (4096x4096)"},
      {"cut.png", png_header(640, 360).substr(0, 20), 0, 0, "PNG file without an image header"},
      {"scan.jpg", std::string("\xFF\xD8\xFF\xDA\0\x02", 6), 0, 0,
       "JPEG file without a frame header"},
      {"notes.txt", "just some notes", 0, 0, "Unsupported image format"},
  };
  for (const auto& c : cases) {
    // The limit is inclusive and applies to each side: 4096 passes, 4097 wide or 5000 high is
    // refused. Cutting the PNG to 20 bytes keeps the width, in bytes 16 to 19, and loses the
    // height. In scan.jpg the scan marker FF DA comes before any frame header.
    const auto size = read_image_size(dir.write(c.name, c.bytes), 4096);
    if (c.error.empty()) {
      ASSERT_TRUE(size.has_value()) << c.name << ": " << size.error();
      EXPECT_EQ(size->width, c.width) << c.name;
      EXPECT_EQ(size->height, c.height) << c.name;
    } else {
      ASSERT_FALSE(size.has_value()) << c.name;
      EXPECT_EQ(size.error(), c.error) << c.name;
    }
  }
  EXPECT_EQ(read_image_size(dir.path() + "/missing.png", 4096).error(),
            "No such file or directory");
}

}  // namespace
}  // namespace quillon
